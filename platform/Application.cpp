#include "platform/Application.h"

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
    return executablePath().stem().string();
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
