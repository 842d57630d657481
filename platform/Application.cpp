/*
 * Works out the program's folder, base name and sibling file paths from one executable path, which
 * is looked up anew on each call, so an override takes effect at once.
 */
#include "platform/Application.h"

#include "platform/Utf8.h"

#include <filesystem>
#include <system_error>

namespace platform {
namespace {

std::string& overridePath()
{
    static std::string path;
    return path;
}

std::filesystem::path executablePath()
{
    if (!overridePath().empty()) {
        return overridePath();
    }
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A failed link read yields an empty path, not an error: the folder then becomes "/" and the
    // base name empty.
    return ec ? std::filesystem::path{} : path;
}

} // namespace

std::string appFolder()
{
    auto folder = executablePath().parent_path().string();
    return folder.empty() ? std::string{"/"} : folder;
}

std::string appBaseName()
{
    // Only the last extension goes: "/opt/tool.1.bin" gives "tool.1", and appSiblingPath(u".ini")
    // then gives "/opt/tool.1.ini".
    return executablePath().stem().string();
}

std::u16string appSiblingPath(std::u16string_view extension)
{
    std::u16string path = fromUtf8(appFolder());
    // The test looks at the last UTF-16 character, so the root "/" gets no second one.
    if (path.empty() || path.back() != u'/') {
        path += u'/';
    }
    path += fromUtf8(appBaseName());
    path += extension;
    return path;
}

AppVersion appVersion()
{
    return {NUVIK_VERSION_MAJOR, NUVIK_VERSION_MINOR, NUVIK_VERSION_PATCH};
}

void overrideExecutablePath(const std::string& exePath)
{
    overridePath() = exePath;
}

} // namespace platform
