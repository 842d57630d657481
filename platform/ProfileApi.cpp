#include "platform/ProfileApi.h"

#include "platform/Cp932Table.h"
#include "platform/ProfileStore.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

using platform::loadProfile;
using platform::ProfileChange;

// The longest start of text, at most limit bytes, that ends on a character
// boundary: a double-byte character that the limit would split is left out.
std::size_t wholeCharacters(std::string_view text, std::size_t limit)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t next = i + platform::cp932::charLength(bytes, text.size(), i);
        if (next > limit)
            break;
        i = next;
    }
    return i;
}

// A value cut to nSize - 1 bytes (whole characters) and a NUL; returns the
// bytes copied without the NUL.
DWORD copyValue(std::string_view text, char* buffer, DWORD nSize)
{
    if (!buffer || nSize == 0)
        return 0;
    const std::size_t n = text.size() < nSize ? text.size() : wholeCharacters(text, nSize - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// Items each followed by a NUL, then a second NUL; returns the bytes copied
// without that last NUL. A list that does not fit is cut to nSize - 2 bytes,
// its last item possibly short (whole characters), and ends in two NULs;
// the result is then nSize - 2, as on Windows.
template <typename Item>
DWORD copyList(const std::vector<Item>& items, char* buffer, DWORD nSize)
{
    if (!buffer || nSize == 0)
        return 0;
    std::size_t total = 0;
    for (const auto& item : items)
        total += std::string_view(item).size() + 1;
    if (total + 1 <= nSize) {
        std::size_t pos = 0;
        for (const auto& item : items) {
            const std::string_view text(item);
            std::memcpy(buffer + pos, text.data(), text.size());
            pos += text.size();
            buffer[pos++] = '\0';
        }
        buffer[pos] = '\0';
        if (pos + 1 < nSize)
            buffer[pos + 1] = '\0'; // an empty list ends in two NULs too
        return static_cast<DWORD>(pos);
    }
    if (nSize < 2) {
        buffer[0] = '\0';
        return 0;
    }
    const std::size_t room = nSize - 2;
    std::size_t pos = 0;
    for (const auto& item : items) {
        const std::string_view text(item);
        if (pos + text.size() + 1 <= room) {
            std::memcpy(buffer + pos, text.data(), text.size());
            pos += text.size();
            buffer[pos++] = '\0';
            continue;
        }
        const std::size_t n = wholeCharacters(text, room - pos);
        std::memcpy(buffer + pos, text.data(), n);
        pos += n;
        break;
    }
    std::memset(buffer + pos, 0, nSize - pos);
    return static_cast<DWORD>(room);
}

// Decimal with an optional sign, as far as digits go; beyond 32 bits the
// value stays at the nearest limit.
INT parseInteger(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<INT>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<INT>::max())
        value = std::numeric_limits<INT>::max();
    return static_cast<INT>(value);
}

// Windows drops the spaces at the end of a default (tabs stay); a default of
// spaces alone becomes empty. A space is never a trail byte of code page 932.
std::string_view withoutTrailingSpaces(const char* text)
{
    std::string_view view(text ? text : "");
    const std::size_t last = view.find_last_not_of(' ');
    return view.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

bool hasLineBreak(const char* text) { return text && std::strpbrk(text, "\r\n"); }

// A key line whose name begins with "[" or ";" reads as a section or a
// comment, and an "=" in the name moves the split: such a key could be
// written but never read back. None of these bytes is a trail byte of code
// page 932, so looking at bytes is safe.
bool isUnreadableKey(const char* key)
{
    const char* first = key + std::strspn(key, " \t");
    return *first == '[' || *first == ';' || std::strchr(key, '=') != nullptr;
}

} // namespace

DWORD GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                               const char* lpDefault, char* lpReturnedString, DWORD nSize,
                               const char* lpFileName)
{
    const auto doc = loadProfile(lpFileName ? lpFileName : "");
    if (!lpAppName)
        return copyList(doc->sectionNames(), lpReturnedString, nSize);
    if (!lpKeyName)
        return copyList(doc->keyNames(lpAppName), lpReturnedString, nSize);
    const auto value = doc->value(lpAppName, lpKeyName);
    return copyValue(value ? *value : withoutTrailingSpaces(lpDefault), lpReturnedString, nSize);
}

UINT GetPrivateProfileIntA(const char* lpAppName, const char* lpKeyName, INT nDefault,
                           const char* lpFileName)
{
    if (!lpAppName || !lpKeyName)
        return static_cast<UINT>(nDefault);
    const auto doc = loadProfile(lpFileName ? lpFileName : "");
    const auto value = doc->value(lpAppName, lpKeyName);
    return static_cast<UINT>(value ? parseInteger(*value) : nDefault);
}

BOOL WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                                const char* lpString, const char* lpFileName)
{
    // A line break in a name or value would add lines to the file.
    if (!lpFileName || !lpAppName || hasLineBreak(lpAppName) || hasLineBreak(lpKeyName) ||
        hasLineBreak(lpString))
        return 0;
    if (lpKeyName && lpString && isUnreadableKey(lpKeyName))
        return 0;
    ProfileChange change{ProfileChange::Kind::SetValue, lpAppName, "", ""};
    if (!lpKeyName) {
        change.kind = ProfileChange::Kind::RemoveSection;
    } else if (!lpString) {
        change.kind = ProfileChange::Kind::RemoveKey;
        change.key = lpKeyName;
    } else {
        change.key = lpKeyName;
        change.value = lpString;
    }
    return platform::writeProfile(lpFileName, change) ? 1 : 0;
}

DWORD GetPrivateProfileSectionA(const char* lpAppName, char* lpReturnedString, DWORD nSize,
                                const char* lpFileName)
{
    if (!lpAppName)
        return copyList(std::vector<std::string_view>(), lpReturnedString, nSize);
    return copyList(loadProfile(lpFileName ? lpFileName : "")->sectionLines(lpAppName),
                    lpReturnedString, nSize);
}

DWORD GetPrivateProfileSectionNamesA(char* lpszReturnBuffer, DWORD nSize, const char* lpFileName)
{
    return copyList(loadProfile(lpFileName ? lpFileName : "")->sectionNames(), lpszReturnBuffer,
                    nSize);
}
