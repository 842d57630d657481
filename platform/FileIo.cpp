#include "platform/FileIo.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {

UniqueFd::UniqueFd(UniqueFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd()
{
    close();
}

bool UniqueFd::close() noexcept
{
    if (m_fd < 0) {
        return true;
    }
    return ::close(std::exchange(m_fd, -1)) == 0;
}

namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::atomic<std::chrono::milliseconds> g_lockWait{kDefaultLockWait};

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec
        && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Opens and locks the lock file. Opened read-only where another user's lock
// file cannot be opened for writing, which a local flock accepts.
UniqueFd lockBeside(int dirFd, const std::string& lockName)
{
    constexpr int kFlags = O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    int fd = ::openat(dirFd, lockName.c_str(), O_RDWR | kFlags, 0666);
    if (fd < 0 && errno == EACCES) {
        fd = ::openat(dirFd, lockName.c_str(), O_RDONLY | kFlags, 0666);
    }
    UniqueFd lock(fd);
    if (!lock.valid()) {
        return lock;
    }
    // A writer that was stopped while holding the lock (SIGSTOP, a debugger)
    // would hold every other one for ever, so the wait has a bound; the
    // polling starts fast, since writes under the lock take milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + g_lockWait.load();
    auto pause = std::chrono::microseconds(500);
    for (;;) {
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            return lock;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return {};
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return {};
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
    }
}

// The file that path names after following symbolic links in its last
// component: a link is replaced at its target, as editors do, so that it
// stays a link. A relative target is taken from the link's folder; a link
// to nowhere gives its target, which the replace then creates. nullopt for a
// chain of more than 40 links (a loop) or a link that cannot be read.
std::optional<std::string> linkTarget(const std::string& path)
{
    constexpr int kMaxLinks = 40;
    std::string current = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(n));
        if (target.front() != '/') {
            const std::size_t slash = current.rfind('/');
            if (slash != std::string::npos) {
                target = current.substr(0, slash + 1) + target;
            }
        }
        current = std::move(target);
    }
    return std::nullopt;
}

} // namespace

void setLockWait(std::chrono::milliseconds wait)
{
    g_lockWait = wait;
}

PathParts splitPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

UniqueFd openRegularFile(int dirFd, const char* name, struct stat* st)
{
    struct stat own {};
    struct stat& status = st != nullptr ? *st : own;
    // The type is found before anything is opened for reading: an open of a
    // named pipe for reading, even one that does not wait, releases a writer
    // blocked in its own open, which then dies of SIGPIPE on its first write.
    // An O_PATH descriptor names the file without opening it.
    const UniqueFd place(::openat(dirFd, name, O_PATH | O_CLOEXEC));
    if (!place.valid() || ::fstat(place.get(), &status) != 0) {
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return {};
    }
    // Reopened through the descriptor, so that what is read is the file just
    // looked at even when its name has been replaced since.
    std::array<char, 32> self{};
    std::snprintf(self.data(), self.size(), "/proc/self/fd/%d", place.get());
    UniqueFd fd(::open(self.data(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid() && errno == ENOENT) {
        // No /proc: the name again, without waiting in case it is a named
        // pipe by now, and the check below that it is still a regular file.
        fd = UniqueFd(::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    }
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0) {
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        errno = EINVAL;
        return {};
    }
    return fd;
}

bool readChunks(int fd, const std::function<bool(std::string_view)>& onChunk)
{
    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0 || !onChunk(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
            return true;
        }
    }
}

std::optional<FileBytes> readRegularFile(int dirFd, const char* name)
{
    FileBytes file{};
    const UniqueFd fd = openRegularFile(dirFd, name, &file.status);
    if (!fd.valid()) {
        return std::nullopt;
    }
    // One byte beyond the size, so that a file that grew shows at once.
    std::string& bytes = file.bytes;
    bytes.resize(static_cast<std::size_t>(file.status.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            bytes.resize(bytes.size() * 2);
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    struct stat after {};
    file.stable = ::fstat(fd.get(), &after) == 0 && sameFile(after, file.status)
               && used == static_cast<std::size_t>(file.status.st_size);
    return file;
}

bool ReplacementWriter::write(std::string_view bytes)
{
    return write({bytes});
}

bool ReplacementWriter::write(std::initializer_list<std::string_view> parts)
{
    std::vector<iovec> vec;
    vec.reserve(parts.size());
    for (const std::string_view part : parts) {
        if (!part.empty()) {
            vec.push_back({const_cast<char*>(part.data()), part.size()});
        }
    }
    std::size_t first = 0;
    while (first < vec.size()) {
        const auto count = static_cast<int>(std::min<std::size_t>(vec.size() - first, IOV_MAX));
        const ssize_t n = ::writev(m_fd, vec.data() + first, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        auto done = static_cast<std::size_t>(n);
        while (first < vec.size() && done >= vec[first].iov_len) {
            done -= vec[first++].iov_len;
        }
        if (first < vec.size()) {
            vec[first].iov_base = static_cast<char*>(vec[first].iov_base) + done;
            vec[first].iov_len -= done;
        }
    }
    return true;
}

bool ReplacementWriter::copy(int from, std::uint64_t offset, std::uint64_t length)
{
    std::vector<char> buffer(kChunk);
    while (length > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, kChunk));
        const ssize_t got = ::pread(from, buffer.data(), want, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            // The end of from: a copy to the end is complete, any other is short.
            return length == kToEnd;
        }
        const auto n = static_cast<std::size_t>(got);
        if (!write(std::string_view(buffer.data(), n))) {
            return false;
        }
        offset += n;
        if (length != kToEnd) {
            length -= n;
        }
    }
    return true;
}

AtomicReplace::AtomicReplace(UniqueFd folder, UniqueFd lock, std::string name)
    : m_folder(std::move(folder)), m_lock(std::move(lock)), m_name(std::move(name)),
      m_temp("." + m_name + ".tmp")
{
}

std::optional<AtomicReplace> AtomicReplace::begin(const std::string& path)
{
    const auto target = linkTarget(path);
    if (!target) {
        return std::nullopt;
    }
    auto [folderPath, name] = splitPath(*target);
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    // Read access lets the folder be flushed after the rename; a folder that
    // may only be searched and written is still used, unflushed.
    UniqueFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid() && errno == EACCES) {
        folder = UniqueFd(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (!folder.valid()) {
        return std::nullopt;
    }
    UniqueFd lock = lockBeside(folder.get(), "." + name + ".lock");
    if (!lock.valid()) {
        return std::nullopt;
    }
    AtomicReplace session(std::move(folder), std::move(lock), std::move(name));
    const int dir = session.m_folder.get();
    ::unlinkat(dir, session.m_temp.c_str(), 0);

    session.m_exists = ::fstatat(dir, session.m_name.c_str(), &session.m_status, 0) == 0;
    if (!session.m_exists && errno != ENOENT) {
        return std::nullopt;
    }
    // The rename would overwrite a file that this user may only read (the
    // folder's write permission is all it asks for), so that is refused here.
    if (session.m_exists
        && (!S_ISREG(session.m_status.st_mode)
            || ::faccessat(dir, session.m_name.c_str(), W_OK, AT_EACCESS) != 0)) {
        return std::nullopt;
    }
    return session;
}

bool AtomicReplace::replace(const std::function<bool(ReplacementWriter&)>& write,
                            struct stat* written) const
{
    const int dir = m_folder.get();
    const struct stat* old = existing();
    // Private until it has the old file's bits, so that a failed chmod never
    // leaves the content readable by more users than before.
    UniqueFd fd(::openat(dir, m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                         old != nullptr ? 0600 : 0666));
    if (!fd.valid()) {
        return false;
    }
    if (old != nullptr) {
        // Owner first: a chown clears the set-user and set-group bits that the
        // chmod then restores. Either may fail where the file system or this
        // user does not allow it; the file then keeps what it was given.
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
            [[maybe_unused]] const int chowned = ::fchown(fd.get(), old->st_uid, old->st_gid);
        }
        [[maybe_unused]] const int chmodded = ::fchmod(fd.get(), old->st_mode & 07777);
    }
    ReplacementWriter writer(fd.get());
    const bool ok = write(writer) && ::fsync(fd.get()) == 0
                 && ::renameat(dir, m_temp.c_str(), dir, m_name.c_str()) == 0;
    if (!ok) {
        ::unlinkat(dir, m_temp.c_str(), 0);
        return false;
    }
    if (written != nullptr && ::fstat(fd.get(), written) != 0) {
        *written = {};
    }
    // The rename itself reaches the disk with the folder's entry (this fails,
    // harmlessly, on a folder opened for searching only).
    ::fsync(dir);
    return true;
}

} // namespace platform
