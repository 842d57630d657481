#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace catalogue {

// The text after the last "/" of the path; empty when the path has no "/" or
// ends in one. "\" is an ordinary character.
std::u16string GetFileNamePart(std::u16string_view strPath);

// "nB / kKB / mMB / gGB" for a length of n bytes, each quotient rounded to the
// nearest integer (halves to even). Lengths of 2 GiB and more show their true
// value.
std::u16string sizeText(std::int64_t length);

// The size text of the file; empty when its length cannot be queried.
std::u16string GetSizeText(std::u16string_view strPath);

// Fixed character positions of a standard date-and-time text D, with 年, 月,
// 日, 時, 分 and 秒 after the six two-character pairs.
std::u16string dateText(std::u16string_view standardText);

// The date text of the file's last write; empty when it cannot be queried.
std::u16string GetDateText(std::u16string_view strPath);

// The text of an attribute value: the five values 0, 2, 4, 16 and 32 have
// texts of their own; any other value names its bits, joined by "・".
std::u16string attributeText(std::uint32_t attributes);

// The attribute text of the file; empty when its attributes cannot be queried.
std::u16string GetAttributeText(std::u16string_view strPath);

struct VersionTexts {
    std::u16string file;
    std::u16string product;
};

// The file and product versions as four dot-separated numbers each, or both
// "・・・・・・・・" when the file has no readable version block.
VersionTexts GetVersionTexts(std::u16string_view strPath);

} // namespace catalogue
