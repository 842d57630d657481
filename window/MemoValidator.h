#pragma once

#include <QValidator>

namespace window {

// Keeps the memo box to what its record can store. The memo is one line: an
// insertion that holds a line break (CR or LF) keeps its text up to the first
// break, as a one-line edit box does, and what it held after that break is
// dropped. A character that code page 932 cannot hold shows as the "?" that
// the profile stores for it. Never refuses an edit.
class MemoValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
};

} // namespace window
