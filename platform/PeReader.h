#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// Where the version block (VS_VERSIONINFO) of a PE file lies in the file.
struct VersionBlockPlace {
    std::uint64_t offset = 0; // file offset of the block's first byte
    std::uint16_t length = 0; // the block's own length field, a header at least
};

// Finds the version block of the PE file (PE32 or PE32+) open for reading on
// fd: resource type 16 with the id 1 (another id or a string name does not
// count), in the language that Windows' resource loader takes by default on a
// Japanese system: neutral (0x0000), Japanese (0x0411), US English (0x0409),
// the user default tag (0x0400), the first other one, the system default tag
// (0x0800), ties going to the first in the directory.
// nullopt when the file is not a PE file, has no such resource, or any offset
// or size on the way leads outside the file or its sections. Reads only the
// headers and the ranges it needs; never reads out of bounds.
std::optional<VersionBlockPlace> findVersionBlock(int fd);

// The block header: its length, the length of its value, its type (16 bits each).
inline constexpr std::uint16_t kVersionBlockHeaderSize = 6;

// Little-endian integers at p.
inline std::uint16_t loadLe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t loadLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads exactly size bytes at offset into out, within the file open on fd;
// false on a short read or an error.
[[nodiscard]] bool readAt(int fd, std::uint64_t offset, void* out, std::size_t size);

} // namespace platform
