#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace platform {

// Owns a file descriptor and closes it when it goes; -1 holds none.
class UniqueFd {
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept;
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd();

    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }
    // Closes the descriptor now; false when close reports an error.
    bool close() noexcept;

private:
    int m_fd = -1;
};

// The folder of path ("." when it names none, "/" for the root) and its last
// component, which is empty when path ends in "/".
struct PathParts {
    std::string folder;
    std::string name;
};
PathParts splitPath(const std::string& path);

// Opens name (relative to the folder dirFd, or AT_FDCWD; a symbolic link is
// followed) read-only, and only if it is a regular file: its type is found
// without opening it, so a named pipe, a socket or a device is never opened
// and nothing waits. Returns an invalid descriptor when it cannot be opened or
// is no regular file (errno is then EINVAL), and fills *st, when given, with
// the open file's status.
UniqueFd openRegularFile(int dirFd, const char* name, struct stat* st = nullptr);

// Reads fd from its current offset to its end in chunks, handing each to
// onChunk, which returns false to stop early. Returns false on a read error.
[[nodiscard]] bool readChunks(int fd, const std::function<bool(std::string_view)>& onChunk);

// A regular file read whole.
struct FileBytes {
    std::string bytes;
    struct stat status; // taken when the file was opened
    bool stable;        // size, times and identity did not change while it was read
};

// Reads the regular file name (relative to dirFd, or AT_FDCWD) whole;
// std::nullopt when it cannot be opened or read or is no regular file.
std::optional<FileBytes> readRegularFile(int dirFd, const char* name);

// Where the new content of a file being replaced goes.
class ReplacementWriter {
public:
    explicit ReplacementWriter(int fd) : m_fd(fd) {}
    // Write the bytes given, in order, whole.
    [[nodiscard]] bool write(std::string_view bytes);
    [[nodiscard]] bool write(std::initializer_list<std::string_view> parts);
    // Copies length bytes of from, starting at offset (to its end when length
    // is kToEnd), without moving from's own offset.
    static constexpr std::uint64_t kToEnd = UINT64_MAX;
    [[nodiscard]] bool copy(int from, std::uint64_t offset, std::uint64_t length);

private:
    int m_fd;
};

// How long AtomicReplace::begin waits for the lock that another writer holds
// before it gives up: kDefaultLockWait unless set otherwise (tests shorten it).
inline constexpr std::chrono::milliseconds kDefaultLockWait{3000};
void setLockWait(std::chrono::milliseconds wait);

// The right to replace one file, from begin() until the object goes.
//
// A replacement writes "." + name + ".tmp" in the file's folder, flushes it to
// disk, gives it the old file's permission bits and, where allowed, its owner
// and group, renames it over the file and flushes the folder, so the file is
// always either the old or the new whole version. Throughout, an exclusive
// flock is held on "." + name + ".lock" beside it (a file rather than the
// folder: NFS grants an exclusive flock only on a file open for writing; the
// lock file survives the rename and stays), so that writers in several
// processes take turns and a read-modify-write under it loses no write.
//
// A path whose last component is a symbolic link (or a chain of them) is
// replaced at the link's target: the temporary and lock files lie beside the
// target and the link stays as it was. A link that points nowhere creates its
// target. A file with several hard links is replaced by a new file under
// this one name: the other names keep the old content.
class AtomicReplace {
public:
    // Opens the folder of path and takes the lock; a temporary file that is
    // still there was left by a writer that died, and is removed. Returns
    // std::nullopt, changing nothing, when path names no file, the folder
    // cannot be opened, the lock cannot be taken (also when another writer
    // holds it for longer than the lock wait), or the file exists and is no
    // regular file or may not be written by this user.
    static std::optional<AtomicReplace> begin(const std::string& path);

    int folder() const { return m_folder.get(); }
    const std::string& name() const { return m_name; }
    // The file's status when the lock was taken; nullptr when it did not exist.
    const struct stat* existing() const { return m_exists ? &m_status : nullptr; }

    // Writes the new content through write and puts it in place of the file.
    // Returns false when write or any step fails; the temporary file is then
    // gone and the file is as it was. On success *written, when given, holds
    // the new file's status (zeroed when it could not be read).
    [[nodiscard]] bool replace(const std::function<bool(ReplacementWriter&)>& write,
                               struct stat* written = nullptr) const;

private:
    AtomicReplace(UniqueFd folder, UniqueFd lock, std::string name);

    UniqueFd m_folder;
    UniqueFd m_lock;
    std::string m_name;
    std::string m_temp;
    struct stat m_status {};
    bool m_exists = false;
};

} // namespace platform
