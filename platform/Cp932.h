#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// UTF-16 to code page 932 (Microsoft's Shift JIS). A character that code page
// 932 cannot represent, lone surrogates included, becomes "?".
std::string toCp932(std::u16string_view text);

// The same conversion, appended to out: no string of its own per call.
void appendCp932(std::u16string_view text, std::string& out);

// The code page 932 code of the character of text at pos, advancing pos past
// it (a surrogate pair is one character): a single byte b as b, a double-byte
// character as (lead << 8) | trail, "?" for a character that code page 932
// cannot represent. pos must be less than text's size. toCp932 writes the same
// codes, so two texts convert to the same bytes exactly when their codes
// agree one by one.
std::uint16_t nextCp932Code(std::u16string_view text, std::size_t& pos);

// Code page 932 to UTF-16. Never fails: every byte sequence decodes as Windows
// decodes it, 0x80, 0xA0 and 0xFD..0xFF included; a lead byte without a valid
// trail byte yields one character and never swallows the byte after it when
// that byte is CR or LF.
std::u16string fromCp932(std::string_view bytes);

} // namespace platform
