#pragma once

#include <string>
#include <string_view>

namespace platform {

// Native (UTF-8) text, such as a file path, to UTF-16. Never fails: a byte that
// is not part of valid UTF-8 becomes the lone surrogate U+DC00 + byte, so that
// toUtf8 gives the original bytes back.
std::u16string fromUtf8(std::string_view bytes);

// UTF-16 to native UTF-8. A lone surrogate U+DC80..U+DCFF becomes the byte it
// stands for (see fromUtf8); any other lone surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

} // namespace platform
