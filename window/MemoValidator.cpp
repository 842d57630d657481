#include "window/MemoValidator.h"

#include "platform/Cp932.h"

namespace window {
namespace {

qsizetype firstBreak(const QString& text, qsizetype from = 0)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            return i;
        }
    }
    return -1;
}

// The text as the profile gives it back after storing it.
QString stored(const QString& text)
{
    return QString::fromStdU16String(platform::fromCp932(platform::toCp932(text.toStdU16String())));
}

} // namespace

QValidator::State MemoValidator::validate(QString& input, int& pos) const
{
    // The box never holds a break, so a break belongs to the text just
    // inserted, which ends at the cursor: from the break up to the cursor are
    // its further lines.
    for (qsizetype at = firstBreak(input); at >= 0; at = firstBreak(input, at)) {
        const qsizetype end = pos > at ? pos : input.size();
        input.remove(at, end - at);
        pos = static_cast<int>(at);
    }
    const QString kept = stored(input);
    if (kept != input) {
        // The conversion works character by character, so the text before
        // the cursor converts to the text before the new cursor.
        pos = static_cast<int>(stored(input.left(pos)).size());
        input = kept;
    }
    return Acceptable;
}

} // namespace window
