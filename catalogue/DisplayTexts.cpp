/*
 * Turns what the platform reports about a file into the texts of the details panel. Each
 * path-taking query converts the path to UTF-8, asks the platform and hands the raw value to a
 * formatter that touches no file. A failed size, date or attribute query gives an empty text,
 * while missing version data gives a row of dots. The functions share no changing state, so they
 * can be called in any order.
 */
#include "catalogue/DisplayTexts.h"

#include "platform/DateText.h"
#include "platform/FileQuery.h"
#include "platform/Utf8.h"
#include "platform/VersionApi.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace catalogue {
namespace {

constexpr std::u16string_view kNoVersion = u"・・・・・・・・";

std::u16string number(std::int64_t value)
{
    const auto ascii = std::to_string(value);
    return {ascii.begin(), ascii.end()};
}

// Divides by 1024^power in double precision (exact for these divisors) and
// rounds to nearest, ties to even, as the default floating-point mode does.
std::int64_t roundedQuotient(std::int64_t length, int power)
{
    // 1536 bytes are 1.5 KB and give 2; 2560 are 2.5 and also give 2; 512 are 0.5 and give 0.
    const double quotient = static_cast<double>(length) / std::pow(1024.0, power);
    const auto rounded = static_cast<std::int64_t>(std::nearbyint(quotient));
    return rounded < 1 ? 0 : rounded;
}

// Each 32-bit half carries two 16-bit numbers, the upper one first: 0x00010002 and 0x00030004 give
// 1.2.3.4.
std::u16string versionText(std::uint32_t ms, std::uint32_t ls)
{
    return number(ms >> 16) + u'.' + number(ms & 0xFFFFu) + u'.' + number(ls >> 16) + u'.'
        + number(ls & 0xFFFFu);
}

// Reads four bytes, lowest first, whatever the host's byte order or the alignment; offset + 3 must
// lie inside the data. Each byte is widened before its shift, so the top one cannot run into a
// sign bit.
std::uint32_t readU32(const unsigned char* bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8
        | static_cast<std::uint32_t>(bytes[offset + 2]) << 16
        | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

} // namespace

std::u16string GetFileNamePart(std::u16string_view strPath)
{
    const auto separator = strPath.rfind(u'/');
    // Without this return, npos + 1 would wrap to 0 and a path without a separator would come back
    // whole.
    if (separator == std::u16string_view::npos) {
        return {};
    }
    return std::u16string{strPath.substr(separator + 1)};
}

std::u16string sizeText(std::int64_t length)
{
    // Every unit is rounded from the byte length, not from the unit before it: 1572864 gives
    // 1572864B / 1536KB / 2MB / 0GB.
    return number(length) + u"B / " + number(roundedQuotient(length, 1)) + u"KB / "
        + number(roundedQuotient(length, 2)) + u"MB / " + number(roundedQuotient(length, 3)) + u"GB";
}

std::u16string GetSizeText(std::u16string_view strPath)
{
    const auto length = platform::fileLength(platform::toUtf8(strPath));
    // Tests whether a length came back, not its value, so an empty file still shows 0B.
    return length ? sizeText(*length) : std::u16string{};
}

std::u16string dateText(std::u16string_view standardText)
{
    static constexpr std::array<std::pair<std::size_t, char16_t>, 6> kPairs{{
        {0, u'年'}, {3, u'月'}, {6, u'日'}, {9, u'時'}, {12, u'分'}, {15, u'秒'}}};
    std::u16string text;
    for (const auto& [start, unit] : kPairs) {
        // substr throws when it starts beyond the end, hence the check; a short text leaves out
        // the digits but keeps the units. 26/12/21 10:05:09 becomes 26年12月21日10時05分09秒.
        if (start < standardText.size()) {
            text += standardText.substr(start, 2);
        }
        text += unit;
    }
    return text;
}

std::u16string GetDateText(std::u16string_view strPath)
{
    const auto time = platform::fileModifiedTime(platform::toUtf8(strPath));
    return time ? dateText(platform::dateTimeText(*time)) : std::u16string{};
}

std::u16string attributeText(std::uint32_t attributes)
{
    // Only exact values match here; a lone 1 or a combination goes on to the table below.
    switch (attributes) {
    case 0: return u"通常のファイル";
    case 2: return u"隠しファイル";
    case 4: return u"システムファイル";
    case 16: return u"フォルダ";
    case 32: return u"\t\tアーカイブ ";
    default: break;
    }
    // The order here is the order of the names in the text, so the folder comes first. 33 gives
    // 読み取り専用・アーカイブ.
    static constexpr std::array<std::pair<std::uint32_t, std::u16string_view>, 5> kBits{{
        {16, u"フォルダ"}, {1, u"読み取り専用"}, {2, u"隠し"}, {4, u"システム"}, {32, u"アーカイブ"}}};
    std::u16string text;
    std::uint32_t named = 0;
    for (const auto& [bit, name] : kBits) {
        if ((attributes & bit) != 0) {
            text += text.empty() ? u"" : u"・";
            text += name;
            named |= bit;
        }
    }
    // Bits without a name are shown together as one decimal number: 2080 gives アーカイブ・2048.
    if ((attributes & ~named) != 0) {
        text += text.empty() ? u"" : u"・";
        text += number(attributes & ~named);
    }
    return text;
}

std::u16string GetAttributeText(std::u16string_view strPath)
{
    const auto attributes = platform::fileAttributes(platform::toUtf8(strPath));
    return attributes ? attributeText(*attributes) : std::u16string{};
}

VersionTexts GetVersionTexts(std::u16string_view strPath)
{
    const VersionTexts none{std::u16string{kNoVersion}, std::u16string{kNoVersion}};
    const auto path = platform::toUtf8(strPath);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) {
        return none;
    }
    std::vector<unsigned char> block(size, 0);
    void* root = nullptr;
    UINT rootLength = 0;
    // The order matters: the block must be filled before it is queried, and root and its length
    // count only after the query succeeds. The fixed version structure takes 52 bytes, so a
    // shorter answer is refused before the copy.
    if (GetFileVersionInfoA(path.c_str(), 0, size, block.data()) == 0
        || VerQueryValueA(block.data(), "\\", &root, &rootLength) == 0 || root == nullptr
        || rootLength < 52) {
        return none;
    }
    std::array<unsigned char, 52> fixed{};
    RtlMoveMemory(fixed.data(), root, fixed.size());
    // File version at offsets 8 and 12, product version at 16 and 20, the more significant half
    // first in each.
    return {versionText(readU32(fixed.data(), 8), readU32(fixed.data(), 12)),
            versionText(readU32(fixed.data(), 16), readU32(fixed.data(), 20))};
}

} // namespace catalogue
