#include "platform/Application.h"

#include "platform/Utf8.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The executable's folder and base name, and the sibling paths asked for so
// far. The executable does not move while it runs, so /proc/self/exe is read
// once; an override replaces the whole set.
struct ExecutableNames {
    std::string folder;
    std::string baseName;
    std::vector<std::pair<std::string, std::string>> siblings; // extension, native path
};

ExecutableNames namesOf(const std::filesystem::path& exe)
{
    auto folder = exe.parent_path().string();
    return {folder.empty() ? std::string{"/"} : std::move(folder), exe.stem().string(), {}};
}

std::optional<ExecutableNames>& overrideNames()
{
    static std::optional<ExecutableNames> names;
    return names;
}

ExecutableNames& names()
{
    if (overrideNames()) {
        return *overrideNames();
    }
    static ExecutableNames real = [] {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return namesOf(ec ? std::filesystem::path{} : exe);
    }();
    return real;
}

} // namespace

std::string appFolder()
{
    return names().folder;
}

std::string appBaseName()
{
    return names().baseName;
}

const std::string& appSiblingNativePath(std::string_view extension)
{
    ExecutableNames& current = names();
    for (const auto& [ext, path] : current.siblings) {
        if (ext == extension) {
            return path;
        }
    }
    std::string path = current.folder;
    // The last UTF-16 character is "/" exactly when the last byte is, so the
    // root "/" gets no second one.
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += current.baseName;
    path += extension;
    return current.siblings.emplace_back(std::string(extension), std::move(path)).second;
}

std::u16string appSiblingPath(std::u16string_view extension)
{
    return fromUtf8(appSiblingNativePath(toUtf8(extension)));
}

AppVersion appVersion()
{
    return {NUVIK_VERSION_MAJOR, NUVIK_VERSION_MINOR, NUVIK_VERSION_PATCH};
}

void overrideExecutablePath(const std::string& exePath)
{
    if (exePath.empty()) {
        overrideNames().reset();
    } else {
        overrideNames() = namesOf(exePath);
    }
}

} // namespace platform
