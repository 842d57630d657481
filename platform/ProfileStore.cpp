#include "platform/ProfileStore.h"

#include "platform/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

// File times in nanoseconds since the epoch.
long long nanoseconds(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

// Set by simulateCoarseFileTimes.
long long g_tickNs = 0;
long long g_shiftNs = 0;

struct Identity {
    dev_t dev;
    ino_t ino;
    off_t size;
    long long mtime;
    long long ctime;

    bool operator==(const Identity& other) const = default;
};

Identity identityOf(const struct stat& st)
{
    const auto step = [](long long t) { return g_tickNs > 0 ? t - t % g_tickNs : t; };
    return {st.st_dev, st.st_ino, st.st_size, step(nanoseconds(st.st_mtim)),
            step(nanoseconds(st.st_ctim))};
}

// The clock the kernel stamps file times from.
long long clockNow()
{
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
    return nanoseconds(t) + g_shiftNs;
}

// File times come from the kernel's coarse clock: two changes within one of
// its ticks can leave size and times alike. A read therefore shows the
// file's content for good only when it began once the file's last change lay
// clearly in the past, as git trusts its index; a read that began earlier may
// miss a change made after it with the same stamp.
bool changedJustNow(const Identity& id, long long readBegan)
{
    constexpr long long kMarginNs = 20'000'000;
    return id.ctime >= readBegan - kMarginNs - g_tickNs;
}

// Watches on the files this process just wrote, through one inotify
// descriptor: while a watch has seen no event, nobody has written, truncated,
// renamed, removed or replaced the file (a rename over it changes its link
// count) since the watch was set. Its own reads are not in the mask.
class Watcher {
public:
    // Watches the regular file open as fd; -1 when that is not possible: no
    // inotify, no room for another watch, or a file system where changes made
    // elsewhere are not reported (network and user-space file systems).
    int add(int fd)
    {
        if (!m_enabled || !reportsEveryChange(fd))
            return -1;
        if (m_fd < 0)
            m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0)
            return -1;
        // The magic link names the open file itself, whatever its path is now.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        const int wd = ::inotify_add_watch(
            m_fd, self.c_str(), IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF);
        if (wd < 0)
            return -1;
        // The same file watched again (another path to it) shares the watch.
        if (Record* record = find(wd))
            ++record->users;
        else
            m_records.push_back({wd, 1, false});
        return wd;
    }

    void release(int wd)
    {
        const auto it = std::find_if(m_records.begin(), m_records.end(),
                                     [wd](const Record& r) { return r.wd == wd; });
        if (it == m_records.end() || --it->users > 0)
            return;
        m_records.erase(it);
        // Fails harmlessly when the kernel dropped the watch already.
        ::inotify_rm_watch(m_fd, wd);
    }

    // Whether anything happened to the file of wd since it was watched.
    bool changed(int wd)
    {
        drain();
        const Record* record = find(wd);
        return !record || record->changed;
    }

    void enable(bool enabled) { m_enabled = enabled; }

private:
    struct Record {
        int wd;
        int users;
        bool changed;
    };

    Record* find(int wd)
    {
        for (auto& record : m_records) {
            if (record.wd == wd)
                return &record;
        }
        return nullptr;
    }

    static bool reportsEveryChange(int fd)
    {
        struct statfs fs {};
        if (::fstatfs(fd, &fs) != 0)
            return false;
        // Local file systems only: inotify does not see what other clients of
        // a network file system change, nor what the server of a user-space
        // one does on its own.
        switch (static_cast<unsigned long>(fs.f_type)) {
        case EXT4_SUPER_MAGIC: // also ext2 and ext3
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case RAMFS_MAGIC:
        case MSDOS_SUPER_MAGIC:
        case EXFAT_SUPER_MAGIC:
            return true;
        default:
            return false;
        }
    }

    // Reads the queued events; an event for a watch marks it changed, a lost
    // event (the queue overflowed), a failing read or a queue that does not
    // run dry (someone keeps changing a watched file) marks them all.
    void drain()
    {
        alignas(inotify_event) char buffer[4096];
        for (int round = 0; round < 16; ++round) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                if (got == 0 || errno != EAGAIN)
                    markAll();
                return;
            }
            for (std::size_t pos = 0; pos + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
                inotify_event event{};
                std::memcpy(&event, buffer + pos, sizeof event);
                if (event.mask & IN_Q_OVERFLOW)
                    markAll();
                else if (Record* record = find(event.wd))
                    record->changed = true;
                pos += sizeof(inotify_event) + event.len;
            }
        }
        markAll();
    }

    void markAll()
    {
        for (auto& record : m_records)
            record.changed = true;
    }

    int m_fd = -1;
    bool m_enabled = true;
    std::vector<Record> m_records;
};

// Destroyed after the cache and the batches, whose watches it removes.
Watcher g_watcher;

// One user's hold on a watch of g_watcher; none when inactive.
class Watch {
public:
    Watch() = default;
    explicit Watch(int wd) : m_wd(wd) {}
    Watch(Watch&& other) noexcept : m_wd(std::exchange(other.m_wd, -1)) {}
    Watch& operator=(Watch&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_wd = std::exchange(other.m_wd, -1);
        }
        return *this;
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch() { reset(); }

    // Whether the watch is held and has seen nothing happen to the file.
    bool quiet() const { return m_wd >= 0 && !g_watcher.changed(m_wd); }

    void reset()
    {
        if (m_wd >= 0)
            g_watcher.release(std::exchange(m_wd, -1));
    }

private:
    int m_wd = -1;
};

// A few recently used profiles, the most recent first. The program uses one
// profile; the limit only bounds memory when a process touches many.
class Cache {
public:
    struct Entry {
        std::string path;
        Identity id;
        std::shared_ptr<ProfileDocument> doc;
        // Whether a read that began after the file's last change settled
        // (see changedJustNow) found doc's bytes. A copy kept right after a
        // write is not: another program may still rewrite the file with the
        // same size and stamps, and each read checks that the file still
        // holds the copy until a read shows it for good.
        bool settled;
        // Held while the copy is not settled, when a watch on the file was
        // set before the file was found to hold doc's bytes: while it sees
        // nothing, the file still holds them and is not compared again. Without
        // one (or once it saw something) each read compares the file.
        Watch watch;
    };

    Entry* find(const std::string& path, const Identity& id)
    {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].path == path) {
                if (!(m_entries[i].id == id))
                    return nullptr;
                if (i != 0)
                    std::swap(m_entries[0], m_entries[i]);
                return &m_entries[0];
            }
        }
        return nullptr;
    }

    void put(const std::string& path, const Identity& id, std::shared_ptr<ProfileDocument> doc,
             bool settled, Watch watch = {})
    {
        erase(path);
        if (m_entries.size() == kLimit)
            m_entries.pop_back();
        m_entries.insert(m_entries.begin(),
                         Entry{path, id, std::move(doc), settled, std::move(watch)});
    }

    // Takes the entry of path out of the cache.
    std::optional<Entry> take(const std::string& path)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->path == path) {
                Entry entry = std::move(*it);
                m_entries.erase(it);
                return entry;
            }
        }
        return std::nullopt;
    }

    void erase(const std::string& path)
    {
        std::erase_if(m_entries, [&path](const Entry& e) { return e.path == path; });
    }

private:
    static constexpr std::size_t kLimit = 4;
    std::vector<Entry> m_entries;
};

// Guards the cache; a write holds it from its read to its rename.
std::mutex g_mutex;
Cache g_cache;

// What the file (name in the folder dirFd, or AT_FDCWD) whose status is st
// holds: the cached copy while it is the file's, or else the file's bytes as
// read now, or neither when it cannot be read.
struct Content {
    std::shared_ptr<ProfileDocument> cached;
    bool settled = false; // the cached copy is known to be the file's for good
    std::optional<FileBytes> read;
    long long readBegan = 0;
};

// Whether the file open as fd, whose status is st, is still the one of
// identity id and holds exactly bytes. It is compared chunk by chunk, so that
// no second copy of a large profile is made.
bool fdHolds(int fd, const struct stat& st, const Identity& id, std::string_view bytes)
{
    if (!(identityOf(st) == id) || static_cast<std::size_t>(st.st_size) != bytes.size())
        return false;
    std::size_t pos = 0;
    bool same = true;
    const bool read = readChunks(fd, [&](std::string_view chunk) {
        same = chunk.size() <= bytes.size() - pos &&
               std::memcmp(chunk.data(), bytes.data() + pos, chunk.size()) == 0;
        pos += chunk.size();
        return same;
    });
    struct stat after {};
    return read && same && pos == bytes.size() && ::fstat(fd, &after) == 0 &&
           identityOf(after) == id;
}

// The same for the file name in the folder dirFd.
bool fileHolds(int dirFd, const char* name, const Identity& id, std::string_view bytes)
{
    struct stat st {};
    const UniqueFd fd = openRegularFile(dirFd, name, &st);
    return fd.valid() && fdHolds(fd.get(), st, id, bytes);
}

// Keeps doc as the copy of the file this process just wrote at path (name
// in the folder dirFd, of identity id). A watch is set on the file first and
// the file is then compared once, which covers any change between its
// replace and the watch; later reads trust the copy while the watch sees
// nothing. Without a watch the copy is compared on every read; when the file
// no longer holds it, none is kept.
void keepWritten(const std::string& path, int dirFd, const char* name, const Identity& id,
                 std::shared_ptr<ProfileDocument> doc)
{
    struct stat st {};
    const UniqueFd fd = openRegularFile(dirFd, name, &st);
    if (!fd.valid() || !(identityOf(st) == id)) {
        g_cache.erase(path);
        return;
    }
    Watch watch(g_watcher.add(fd.get()));
    if (!watch.quiet()) {
        watch.reset();
    } else if (!fdHolds(fd.get(), st, id, doc->bytes())) {
        g_cache.erase(path);
        return;
    }
    g_cache.put(path, id, std::move(doc), false, std::move(watch));
}

Content currentContent(const std::string& path, int dirFd, const char* name, const struct stat& st)
{
    Content content;
    const Identity id = identityOf(st);
    Cache::Entry* entry = g_cache.find(path, id);
    if (entry && entry->settled) {
        content.cached = entry->doc;
        content.settled = true;
        return content;
    }
    // A copy that is not settled yet is kept only while the file still holds
    // its bytes; they are compared, not parsed again.
    content.readBegan = clockNow();
    if (entry) {
        // A watch that saw something leaves the copy compared from now on.
        const bool quiet = entry->watch.quiet();
        if (!quiet)
            entry->watch.reset();
        if (quiet || fileHolds(dirFd, name, id, entry->doc->bytes())) {
            entry->settled = !changedJustNow(id, content.readBegan);
            if (entry->settled)
                entry->watch.reset();
            content.cached = entry->doc;
            content.settled = entry->settled;
            return content;
        }
        g_cache.erase(path);
    }
    content.read = readRegularFile(dirFd, name);
    return content;
}

const std::shared_ptr<const ProfileDocument>& emptyDocument()
{
    static const std::shared_ptr<const ProfileDocument> empty =
        std::make_shared<const ProfileDocument>();
    return empty;
}

// False for a value that would not read back: a new section whose header
// line reads as another name.
bool canStore(const ProfileDocument& doc, const ProfileChange& change)
{
    return change.kind != ProfileChange::Kind::SetValue || doc.hasSection(change.section) ||
           ProfileDocument::headerReadsBack(change.section);
}

// Applies change to doc; false when the document already says that, or the
// change cannot be stored.
bool applyChange(ProfileDocument& doc, const ProfileChange& change)
{
    if (!canStore(doc, change))
        return false;
    if (change.kind == ProfileChange::Kind::SetValue) {
        const auto splice = doc.setValue(change.section, change.key, change.value);
        if (splice)
            doc.apply(*splice);
        return splice.has_value();
    }
    auto rest = change.kind == ProfileChange::Kind::RemoveKey
                    ? doc.withoutKey(change.section, change.key)
                    : doc.withoutSection(change.section);
    if (rest)
        doc = ProfileDocument(std::move(*rest));
    return rest.has_value();
}

// A change whose texts the batch owns.
struct StoredChange {
    ProfileChange::Kind kind;
    std::string section;
    std::string key;
    std::string value;

    ProfileChange view() const { return {kind, section, key, value}; }
};

// The file that session locked, parsed: the cached copy while it matches, an
// empty document when there is no file; null when it cannot be read.
std::shared_ptr<ProfileDocument> fileUnderLock(const std::string& path,
                                               const AtomicReplace& session)
{
    const struct stat* old = session.existing();
    if (!old)
        return std::make_shared<ProfileDocument>();
    Content content = currentContent(path, session.folder(), session.name().c_str(), *old);
    if (content.cached)
        return std::move(content.cached);
    if (!content.read)
        return nullptr;
    return std::make_shared<ProfileDocument>(std::move(content.read->bytes));
}

// The pending state of an open ProfileBatch.
struct PendingBatch {
    std::string path;
    int depth = 1;
    // The file as first read with the changes applied; null until the first
    // change.
    std::shared_ptr<ProfileDocument> doc;
    // The identity of the file doc was read from when that read can be
    // trusted to match it (see changedJustNow); nullopt otherwise.
    std::optional<Identity> base;
    // The bytes doc started from, while base alone cannot tell them from a
    // rewrite of the same size and stamps (the copy a write just kept): the
    // commit compares the file with them.
    std::shared_ptr<const ProfileDocument> unsettledBase;
    // The watch of the copy it came from: while it sees nothing, the file
    // still holds unsettledBase's bytes.
    Watch baseWatch;
    bool baseMissing = false;
    // Every change made, also those the pending copy already said: they are
    // applied again, in order, when another writer changed the file meanwhile.
    std::vector<StoredChange> changes;
    bool dirty = false; // some change altered the pending copy
};

// Open batches; the program has at most one, on its profile.
std::vector<PendingBatch> g_batches;

PendingBatch* openBatch(const std::string& path)
{
    for (auto& batch : g_batches) {
        if (batch.path == path)
            return &batch;
    }
    return nullptr;
}

// The batch's first change starts from the file as it is now, taken out of
// the cache so that it can change in place.
bool startBatch(PendingBatch& batch)
{
    struct stat st {};
    if (::stat(batch.path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return false;
        batch.doc = std::make_shared<ProfileDocument>();
        batch.baseMissing = true;
        return true;
    }
    if (!S_ISREG(st.st_mode))
        return false;
    Content content = currentContent(batch.path, AT_FDCWD, batch.path.c_str(), st);
    if (auto cached = std::move(content.cached)) {
        if (auto entry = g_cache.take(batch.path))
            batch.baseWatch = std::move(entry->watch);
        batch.base = identityOf(st);
        if (!content.settled) {
            // The first change copies it (see writeToBatch).
            batch.unsettledBase = cached;
            batch.doc = std::move(cached);
        } else {
            batch.doc = cached.use_count() == 1 ? std::move(cached)
                                                : std::make_shared<ProfileDocument>(*cached);
        }
        return true;
    }
    if (!content.read)
        return false;
    batch.doc = std::make_shared<ProfileDocument>(std::move(content.read->bytes));
    const Identity loadedId = identityOf(content.read->status);
    if (content.read->stable && !changedJustNow(loadedId, content.readBegan))
        batch.base = loadedId;
    return true;
}

bool writeToBatch(PendingBatch& batch, const ProfileChange& change)
{
    if (!batch.doc && !startBatch(batch))
        return false;
    if (!canStore(*batch.doc, change))
        return false;
    // A reader may still hold the pending copy; change a copy then.
    if (batch.doc.use_count() > 1)
        batch.doc = std::make_shared<ProfileDocument>(*batch.doc);
    batch.dirty = applyChange(*batch.doc, change) || batch.dirty;
    batch.changes.push_back({change.kind, std::string(change.section), std::string(change.key),
                             std::string(change.value)});
    return true;
}

// Whether the file (name in the folder dirFd) whose status is st, or nullptr
// when there is none, still holds what the batch started from.
bool sameAsBase(const PendingBatch& batch, const struct stat* st, int dirFd, const char* name)
{
    if (!st)
        return batch.baseMissing;
    if (!batch.base || !(identityOf(*st) == *batch.base))
        return false;
    return !batch.unsettledBase || batch.baseWatch.quiet() ||
           fileHolds(dirFd, name, *batch.base, batch.unsettledBase->bytes());
}

bool commitBatch(PendingBatch batch)
{
    if (batch.changes.empty())
        return true;
    // Writes that changed nothing in a file nobody else changed leave it be,
    // lock and all.
    struct stat now {};
    const bool exists = ::stat(batch.path.c_str(), &now) == 0;
    if (!batch.dirty && (exists || errno == ENOENT) &&
        sameAsBase(batch, exists ? &now : nullptr, AT_FDCWD, batch.path.c_str()))
        return true;
    const auto session = AtomicReplace::begin(batch.path);
    if (!session)
        return false;
    std::shared_ptr<ProfileDocument> doc;
    if (sameAsBase(batch, session->existing(), session->folder(), session->name().c_str())) {
        if (!batch.dirty)
            return true;
        doc = std::move(batch.doc);
    } else {
        // Another writer came first: its content is the start, as it would
        // have been for separate writes. The pending copy goes first, so that
        // two whole copies are never held.
        batch.doc.reset();
        batch.unsettledBase.reset();
        batch.baseWatch.reset();
        doc = fileUnderLock(batch.path, *session);
        if (!doc)
            return false;
        g_cache.erase(batch.path);
        if (doc.use_count() > 1)
            doc = std::make_shared<ProfileDocument>(*doc);
        bool changed = false;
        for (const auto& change : batch.changes)
            changed = applyChange(*doc, change.view()) || changed;
        if (!changed)
            return true;
    }
    struct stat written {};
    if (!session->replace([&](ReplacementWriter& out) { return out.write(doc->bytes()); },
                          &written)) {
        g_cache.erase(batch.path);
        return false;
    }
    keepWritten(batch.path, session->folder(), session->name().c_str(), identityOf(written),
                std::move(doc));
    return true;
}

} // namespace

std::shared_ptr<const ProfileDocument> loadProfile(const std::string& path)
{
    std::lock_guard guard(g_mutex);
    if (const PendingBatch* batch = openBatch(path); batch && batch->doc)
        return batch->doc;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return emptyDocument();
    Content content = currentContent(path, AT_FDCWD, path.c_str(), st);
    if (content.cached)
        return std::move(content.cached);
    if (!content.read)
        return emptyDocument();
    auto doc = std::make_shared<ProfileDocument>(std::move(content.read->bytes));
    const Identity id = identityOf(content.read->status);
    if (content.read->stable && !changedJustNow(id, content.readBegan))
        g_cache.put(path, id, doc, true);
    else
        g_cache.erase(path);
    return doc;
}

bool writeProfile(const std::string& path, const ProfileChange& change)
{
    const auto [folder, name] = splitPath(path);
    if (name.empty() || name == "." || name == "..")
        return false;
    std::lock_guard guard(g_mutex);
    if (PendingBatch* batch = openBatch(path))
        return writeToBatch(*batch, change);
    // Removing from a file that is not there, in a folder that is, changes
    // nothing and makes no lock file.
    struct stat st {};
    if (change.kind != ProfileChange::Kind::SetValue && ::stat(path.c_str(), &st) != 0 &&
        errno == ENOENT)
        return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    const auto session = AtomicReplace::begin(path);
    if (!session)
        return false;

    auto doc = fileUnderLock(path, *session);
    if (!doc || !canStore(*doc, change))
        return false;
    const std::string_view bytes = doc->bytes();
    struct stat written {};

    if (change.kind == ProfileChange::Kind::SetValue) {
        const auto splice = doc->setValue(change.section, change.key, change.value);
        if (!splice)
            return true;
        // The unchanged bytes go out straight from the parsed copy.
        const bool ok = session->replace(
            [&](ReplacementWriter& out) {
                return out.write({bytes.substr(0, splice->pos), splice->insert,
                                  bytes.substr(splice->pos + splice->erase)});
            },
            &written);
        if (!ok)
            return false;
        // Readers in this process may still hold the old copy; change a copy then.
        if (doc.use_count() > 2)
            doc = std::make_shared<ProfileDocument>(*doc);
        doc->apply(*splice);
        // The new file is the one this call made under the lock; its copy is
        // kept at once, so that a run of writes parses nothing again.
        keepWritten(path, session->folder(), session->name().c_str(), identityOf(written),
                    std::move(doc));
        return true;
    }

    auto rest = change.kind == ProfileChange::Kind::RemoveKey
                    ? doc->withoutKey(change.section, change.key)
                    : doc->withoutSection(change.section);
    if (!rest)
        return true;
    if (!session->replace([&](ReplacementWriter& out) { return out.write(*rest); }, &written))
        return false;
    keepWritten(path, session->folder(), session->name().c_str(), identityOf(written),
                std::make_shared<ProfileDocument>(std::move(*rest)));
    return true;
}

void simulateCoarseFileTimes(std::chrono::nanoseconds tick, std::chrono::nanoseconds shift)
{
    std::lock_guard guard(g_mutex);
    g_tickNs = tick.count();
    g_shiftNs = shift.count();
}

void useFileWatches(bool use)
{
    std::lock_guard guard(g_mutex);
    g_watcher.enable(use);
}

ProfileBatch::ProfileBatch(std::string path) : m_path(std::move(path))
{
    std::lock_guard guard(g_mutex);
    if (PendingBatch* batch = openBatch(m_path))
        ++batch->depth;
    else
        g_batches.emplace_back().path = m_path;
}

ProfileBatch::~ProfileBatch()
{
    if (m_open)
        (void)commit();
}

bool ProfileBatch::commit()
{
    if (!m_open)
        return true;
    m_open = false;
    std::lock_guard guard(g_mutex);
    const auto it = std::find_if(g_batches.begin(), g_batches.end(),
                                 [this](const PendingBatch& b) { return b.path == m_path; });
    if (it == g_batches.end())
        return false;
    if (--it->depth > 0)
        return true;
    PendingBatch batch = std::move(*it);
    g_batches.erase(it);
    return commitBatch(std::move(batch));
}

} // namespace platform
