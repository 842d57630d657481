#include "platform/ProfileStore.h"

#include "platform/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <time.h>
#include <sys/stat.h>

namespace platform {

namespace {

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

} // namespace

std::shared_ptr<const ProfileDocument> loadProfile(const std::string& path)
{
    std::lock_guard guard(g_mutex);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return emptyDocument();
    if (auto doc = g_cache.find(path, identityOf(st)))
        return doc;
    auto loaded = readRegularFile(AT_FDCWD, path.c_str());
    if (!loaded)
        return emptyDocument();
    auto doc = std::make_shared<ProfileDocument>(std::move(loaded->bytes));
    const Identity id = identityOf(loaded->status);
    if (loaded->stable && !changedJustNow(id))
        g_cache.put(path, id, doc);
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
    // Removing from a file that is not there, in a folder that is, changes
    // nothing and makes no lock file.
    struct stat st {};
    if (change.kind != ProfileChange::Kind::SetValue && ::stat(path.c_str(), &st) != 0 &&
        errno == ENOENT)
        return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    const auto session = AtomicReplace::begin(path);
    if (!session)
        return false;

    const struct stat* old = session->existing();
    std::shared_ptr<ProfileDocument> doc;
    if (old) {
        doc = g_cache.find(path, identityOf(*old));
        if (!doc) {
            auto loaded = readRegularFile(session->folder(), session->name().c_str());
            if (!loaded)
                return false;
            doc = std::make_shared<ProfileDocument>(std::move(loaded->bytes));
        }
    } else {
        doc = std::make_shared<ProfileDocument>();
    }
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
        g_cache.put(path, identityOf(written), std::move(doc));
        return true;
    }

    auto rest = change.kind == ProfileChange::Kind::RemoveKey
                    ? doc->withoutKey(change.section, change.key)
                    : doc->withoutSection(change.section);
    if (!rest)
        return true;
    if (!session->replace([&](ReplacementWriter& out) { return out.write(*rest); }, &written))
        return false;
    g_cache.put(path, identityOf(written), std::make_shared<ProfileDocument>(std::move(*rest)));
    return true;
}

} // namespace platform
