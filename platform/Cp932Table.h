#pragma once

#include <cstddef>

// Byte classes and decoding tables of code page 932, shared by the converter
// and by code that steps through code page 932 bytes character by character.
namespace platform::cp932 {

// 0x81..0x9F and 0xE0..0xFC start a double-byte character.
constexpr bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// 0x40..0x7E and 0x80..0xFC may follow a lead byte. The range holds "[", "\",
// "]" and the ASCII letters, which then are no characters of their own.
constexpr bool isTrailByte(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Length in bytes (1 or 2) of the character that starts at bytes[i], i < size.
// A lead byte counts as a pair only when a trail byte follows it.
constexpr std::size_t charLength(const unsigned char* bytes, std::size_t size, std::size_t i)
{
    return isLeadByte(bytes[i]) && i + 1 < size && isTrailByte(bytes[i + 1]) ? 2 : 1;
}

constexpr std::size_t kLeadCount = 60;
constexpr std::size_t kTrailCount = 189;

constexpr std::size_t leadIndex(unsigned char lead)
{
    return lead <= 0x9F ? std::size_t{lead} - 0x81 : std::size_t{lead} - 0xE0 + 31;
}

// UTF-16 of each single byte; lead bytes hold 0. (Cp932Table.cpp, generated.)
extern const char16_t kSingleByte[256];
// UTF-16 of each pair at [leadIndex(lead) * kTrailCount + trail - 0x40]; 0 where
// the pair is unmapped.
extern const char16_t kDoubleByte[kLeadCount * kTrailCount];

} // namespace platform::cp932
