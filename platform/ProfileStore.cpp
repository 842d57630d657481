#include "platform/ProfileStore.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <time.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

struct Identity {
    dev_t dev;
    ino_t ino;
    off_t size;
    timespec mtime;
    timespec ctime;

    bool operator==(const Identity& other) const
    {
        return dev == other.dev && ino == other.ino && size == other.size &&
               mtime.tv_sec == other.mtime.tv_sec && mtime.tv_nsec == other.mtime.tv_nsec &&
               ctime.tv_sec == other.ctime.tv_sec && ctime.tv_nsec == other.ctime.tv_nsec;
    }
};

Identity identityOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// File times come from the kernel's coarse clock: two changes within one of
// its ticks can leave size and times alike. A copy is therefore kept only
// once the file's last change lies clearly in the past, as git does for its
// index; until then each call reads the file again.
bool changedJustNow(const Identity& id)
{
    constexpr long kMarginNs = 20'000'000;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    const long long changed = id.ctime.tv_sec * 1'000'000'000LL + id.ctime.tv_nsec;
    const long long current = now.tv_sec * 1'000'000'000LL + now.tv_nsec;
    return changed >= current - kMarginNs;
}

// A few recently used profiles, the most recent first. The program uses one
// profile; the limit only bounds memory when a process touches many.
class Cache {
public:
    std::shared_ptr<ProfileDocument> find(const std::string& path, const Identity& id)
    {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].path == path) {
                if (!(m_entries[i].id == id))
                    return nullptr;
                if (i != 0)
                    std::swap(m_entries[0], m_entries[i]);
                return m_entries[0].doc;
            }
        }
        return nullptr;
    }

    void put(const std::string& path, const Identity& id, std::shared_ptr<ProfileDocument> doc)
    {
        erase(path);
        if (m_entries.size() == kLimit)
            m_entries.pop_back();
        m_entries.insert(m_entries.begin(), Entry{path, id, std::move(doc)});
    }

    void erase(const std::string& path)
    {
        std::erase_if(m_entries, [&path](const Entry& e) { return e.path == path; });
    }

private:
    static constexpr std::size_t kLimit = 4;
    struct Entry {
        std::string path;
        Identity id;
        std::shared_ptr<ProfileDocument> doc;
    };
    std::vector<Entry> m_entries;
};

// Guards the cache; a write holds it from its read to its rename.
std::mutex g_mutex;
Cache g_cache;

const std::shared_ptr<const ProfileDocument>& emptyDocument()
{
    static const std::shared_ptr<const ProfileDocument> empty =
        std::make_shared<const ProfileDocument>();
    return empty;
}

struct Loaded {
    std::string bytes;
    Identity id;
    bool stable; // the file did not change while it was read
};

// Reads a regular file whole. O_NONBLOCK keeps a FIFO at the path from
// blocking the open; anything but a regular file is refused.
std::optional<Loaded> readFile(int dirFd, const char* name)
{
    FileDescriptor fd(::openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat before {};
    if (!fd.valid() || ::fstat(fd.get(), &before) != 0 || !S_ISREG(before.st_mode))
        return std::nullopt;
    Loaded loaded{std::string(), identityOf(before), false};
    std::string& bytes = loaded.bytes;
    bytes.resize(static_cast<std::size_t>(before.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    bytes.resize(used);
    struct stat after {};
    loaded.stable = ::fstat(fd.get(), &after) == 0 && identityOf(after) == loaded.id &&
                    used == static_cast<std::size_t>(before.st_size);
    return loaded;
}

bool writeAll(int fd, std::vector<iovec> parts)
{
    std::size_t first = 0;
    while (first < parts.size()) {
        const ssize_t n = ::writev(fd, parts.data() + first, static_cast<int>(std::min<std::size_t>(
                                                                 parts.size() - first, IOV_MAX)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        auto done = static_cast<std::size_t>(n);
        while (first < parts.size() && done >= parts[first].iov_len)
            done -= parts[first++].iov_len;
        if (first < parts.size()) {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + done;
            parts[first].iov_len -= done;
        }
    }
    return true;
}

iovec part(std::string_view bytes)
{
    return {const_cast<char*>(bytes.data()), bytes.size()};
}

// Writes parts to the temporary file, flushes it, and renames it over name.
// Returns the new file's identity; on failure the temporary file is gone
// and name is untouched.
std::optional<Identity> replaceFile(int dirFd, const std::string& name, const std::string& temp,
                                    const struct stat* old, std::vector<iovec> parts)
{
    FileDescriptor fd(::openat(dirFd, temp.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd.valid())
        return std::nullopt;
    struct stat st {};
    const bool ok = (!old || ::fchmod(fd.get(), old->st_mode & 07777) == 0) &&
                    writeAll(fd.get(), std::move(parts)) && ::fsync(fd.get()) == 0 &&
                    ::renameat(dirFd, temp.c_str(), dirFd, name.c_str()) == 0;
    if (!ok) {
        ::unlinkat(dirFd, temp.c_str(), 0);
        return std::nullopt;
    }
    if (::fstat(fd.get(), &st) != 0)
        return Identity{}; // written; the next call reads it afresh
    return identityOf(st);
}

// Opens and locks the lock file beside the profile. A file rather than the
// folder: NFS grants an exclusive flock only on a file open for writing.
// Opened read-only where another user's lock file cannot be opened for
// writing, which a local flock accepts.
FileDescriptor lockProfile(int dirFd, const std::string& lockName)
{
    constexpr int kFlags = O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;
    int fd = ::openat(dirFd, lockName.c_str(), O_RDWR | kFlags, 0666);
    if (fd < 0 && errno == EACCES)
        fd = ::openat(dirFd, lockName.c_str(), O_RDONLY | kFlags, 0666);
    FileDescriptor lock(fd);
    if (!lock.valid())
        return lock;
    int rc;
    do {
        rc = ::flock(lock.get(), LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? std::move(lock) : FileDescriptor(-1);
}

} // namespace

std::shared_ptr<const ProfileDocument> loadProfile(const std::string& path)
{
    std::lock_guard guard(g_mutex);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return emptyDocument();
    if (auto doc = g_cache.find(path, identityOf(st)))
        return doc;
    auto loaded = readFile(AT_FDCWD, path.c_str());
    if (!loaded)
        return emptyDocument();
    auto doc = std::make_shared<ProfileDocument>(std::move(loaded->bytes));
    if (loaded->stable && !changedJustNow(loaded->id))
        g_cache.put(path, loaded->id, doc);
    else
        g_cache.erase(path);
    return doc;
}

bool writeProfile(const std::string& path, const ProfileChange& change)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    const std::string temp = "." + name + ".tmp";

    std::lock_guard guard(g_mutex);
    FileDescriptor dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return false;
    // Removing from a file that is not there changes nothing, and makes no lock file.
    struct stat st {};
    if (change.kind != ProfileChange::Kind::SetValue &&
        ::fstatat(dir.get(), name.c_str(), &st, 0) != 0 && errno == ENOENT)
        return true;
    const FileDescriptor lock = lockProfile(dir.get(), "." + name + ".lock");
    if (!lock.valid())
        return false;
    ::unlinkat(dir.get(), temp.c_str(), 0);

    const bool exists = ::fstatat(dir.get(), name.c_str(), &st, 0) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists && !S_ISREG(st.st_mode))
        return false;

    std::shared_ptr<ProfileDocument> doc;
    if (exists) {
        doc = g_cache.find(path, identityOf(st));
        if (!doc) {
            auto loaded = readFile(dir.get(), name.c_str());
            if (!loaded)
                return false;
            doc = std::make_shared<ProfileDocument>(std::move(loaded->bytes));
        }
    } else {
        doc = std::make_shared<ProfileDocument>();
    }
    const struct stat* old = exists ? &st : nullptr;
    const std::string_view bytes = doc->bytes();

    if (change.kind == ProfileChange::Kind::SetValue) {
        const auto splice = doc->setValue(change.section, change.key, change.value);
        if (!splice)
            return true;
        // The unchanged bytes go out straight from the parsed copy.
        const auto id = replaceFile(dir.get(), name, temp, old,
                                    {part(bytes.substr(0, splice->pos)), part(splice->insert),
                                     part(bytes.substr(splice->pos + splice->erase))});
        if (!id)
            return false;
        // Readers in this process may still hold the old copy; change a copy then.
        if (doc.use_count() > 2)
            doc = std::make_shared<ProfileDocument>(*doc);
        doc->apply(*splice);
        // The new file is the one this call made under the lock; its copy is
        // kept at once, so that a run of writes parses nothing again.
        g_cache.put(path, *id, std::move(doc));
        return true;
    }

    auto rest = change.kind == ProfileChange::Kind::RemoveKey
                    ? doc->withoutKey(change.section, change.key)
                    : doc->withoutSection(change.section);
    if (!rest)
        return true;
    const auto id = replaceFile(dir.get(), name, temp, old, {part(*rest)});
    if (!id)
        return false;
    g_cache.put(path, *id, std::make_shared<ProfileDocument>(std::move(*rest)));
    return true;
}

} // namespace platform
