#include "platform/FileQuery.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::uint32_t kReadOnly = 1;
constexpr std::uint32_t kHidden = 2;
constexpr std::uint32_t kDirectory = 16;
constexpr std::uint32_t kArchive = 32;

std::optional<struct stat> statOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info;
}

// The last component of the path, trailing separators ignored.
std::string baseName(const std::string& path)
{
    const auto end = path.find_last_not_of('/');
    if (end == std::string::npos) {
        return {};
    }
    const auto slash = path.rfind('/', end);
    const auto begin = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(begin, end + 1 - begin);
}

} // namespace

std::optional<std::int64_t> fileLength(const std::string& path)
{
    const auto info = statOf(path);
    if (!info) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(info->st_size);
}

std::optional<std::time_t> fileModifiedTime(const std::string& path)
{
    const auto info = statOf(path);
    if (!info) {
        return std::nullopt;
    }
    return info->st_mtime;
}

std::optional<std::uint32_t> fileAttributes(const std::string& path)
{
    const auto info = statOf(path);
    if (!info) {
        return std::nullopt;
    }
    std::uint32_t attributes = S_ISDIR(info->st_mode) ? kDirectory : kArchive;
    // Whether this user may write it, as Windows's read-only bit tells every
    // user; for root, who may write anything, that is almost never.
    if (::access(path.c_str(), W_OK) != 0) {
        attributes += kReadOnly;
    }
    if (baseName(path).starts_with('.')) {
        attributes += kHidden;
    }
    return attributes;
}

} // namespace platform
