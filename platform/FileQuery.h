#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace platform {

// File queries by native (UTF-8) path, from stat() (a symbolic link is
// followed). The file is never opened, so a named pipe, a socket or a device
// is queried without being disturbed. Each returns nullopt when the path
// cannot be queried.

// Length in bytes (a folder's st_size).
std::optional<std::int64_t> fileLength(const std::string& path);

// Time of the last write (modification time).
std::optional<std::time_t> fileModifiedTime(const std::string& path);

// Windows attribute bits: 16 for a folder, else 32 (archive); plus 1 when the
// user cannot write it, plus 2 when its name begins with ".".
std::optional<std::uint32_t> fileAttributes(const std::string& path);

} // namespace platform
