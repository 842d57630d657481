#include "profile/IniFunctions.h"

#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/ProfileApi.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace profile {
namespace {

// A text reaches the profile functions as a NUL-terminated string, so it ends
// at its first NUL; it is never a null pointer, so an empty name or value is
// an ordinary empty one.
std::u16string_view upToNul(const std::u16string& text)
{
    const auto nul = text.find(u'\0');
    return std::u16string_view{text}.substr(0, nul);
}

std::string ansi(const std::u16string& text)
{
    return platform::toCp932(upToNul(text));
}

// Worked out once: the executable does not move while it runs.
const std::string& nativePath()
{
    return platform::appSiblingNativePath(".ini");
}

bool hasLineBreak(const std::u16string& text)
{
    return upToNul(text).find_first_of(u"\r\n") != std::u16string_view::npos;
}

} // namespace

void reportFailedWrite()
{
    // The program shows no messages, so a profile that cannot be written (a
    // read-only folder) would lose every record in silence: the first failure
    // says so on standard error, once per run.
    static bool reported = false;
    if (!reported) {
        reported = true;
        std::fprintf(stderr, "%s: cannot write the profile %s: records, memos and the window's place are not kept\n",
                     platform::appBaseName().c_str(), nativePath().c_str());
        std::fflush(stderr);
    }
}

std::u16string GetIniPath()
{
    return platform::appSiblingPath(u".ini");
}

std::int32_t GetIniInteger(std::u16string strSection, std::u16string strKey,
                           std::int32_t lngDefault)
{
    const std::string& path = nativePath();
    const UINT result = GetPrivateProfileIntA(ansi(strSection).c_str(), ansi(strKey).c_str(),
                                              lngDefault, path.c_str());
    return static_cast<std::int32_t>(result);
}

std::u16string GetIniString(std::u16string strSection, std::u16string strKey,
                            std::u16string strDefault)
{
    const std::string& path = nativePath();
    // The area holds 256 bytes, but the function is told 128: values come
    // back cut to 127 bytes.
    std::array<char, 256> area{};
    area.fill(' ');
    GetPrivateProfileStringA(ansi(strSection).c_str(), ansi(strKey).c_str(),
                             ansi(strDefault).c_str(), area.data(), 128, path.c_str());
    const auto end = std::find(area.begin(), area.end(), '\0');
    return platform::fromCp932(
        std::string_view{area.data(), static_cast<std::size_t>(end - area.begin())});
}

bool SetIniString(std::u16string strSection, std::u16string strKey, std::u16string strValue)
{
    const std::string& path = nativePath();
    const bool written = WritePrivateProfileStringA(ansi(strSection).c_str(), ansi(strKey).c_str(),
                                                    ansi(strValue).c_str(), path.c_str())
        != 0;
    if (!written && !hasLineBreak(strSection) && !hasLineBreak(strKey) && !hasLineBreak(strValue)) {
        reportFailedWrite();
    }
    return written;
}

} // namespace profile
