#include "catalogue/ListFile.h"

#include "catalogue/NameList.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/FileQuery.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace catalogue {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// What the last LoadNameList found, for the next SaveNameList. A program that
// never loaded (no list file at start-up) may write the file.
struct LoadState {
    bool complete = true;
    bool overflow = false; // the file held more non-empty items than slots
};

LoadState& loadState()
{
    static LoadState state;
    return state;
}

// Closes a descriptor on every path out of a function.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Reads the file from fd to its end, or until onChunk returns false. Returns
// false on a read error.
template <typename OnChunk>
bool readAll(int fd, OnChunk&& onChunk)
{
    std::array<char, kReadChunk> buffer;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0 || !onChunk(std::string_view{buffer.data(), static_cast<std::size_t>(got)})) {
            return true;
        }
    }
}

// Opens path for reading when it is a regular file; -1 otherwise (errno set).
// O_NONBLOCK keeps a FIFO at the path from blocking the open, and a FIFO or a
// device, which may never end, is refused.
int openRegularFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// Appends the line of name to out, unless the line format cannot hold it: it
// has no escape, so a quote, CR or LF would split the name, and a character
// outside code page 932 would come back as "?". toCp932 turns exactly those
// characters into "?" (0x3F, never a second byte), so counting question marks
// finds them without decoding the bytes again.
void appendLine(std::string& out, const std::u16string& name)
{
    std::size_t questionMarks = 0;
    for (const char16_t c : name) {
        if (c == u'"' || c == u'\r' || c == u'\n') {
            return;
        }
        questionMarks += c == u'?' ? 1 : 0;
    }
    const auto bytes = platform::toCp932(name);
    if (static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '?')) != questionMarks) {
        return;
    }
    out += '"';
    out += bytes;
    out += "\"\r\n";
}

// Copies to out what follows the first kNameListSlots non-empty items of the
// list file at path: the items a load left out of the table, byte for byte.
bool copyOverflow(const std::string& path, int out)
{
    Fd in{openRegularFile(path)};
    if (in.get() < 0) {
        return errno == ENOENT;
    }
    ListItemReader reader;
    std::size_t items = 0;
    std::uint64_t chunkStart = 0;
    bool copying = false;
    bool written = true;
    const bool read = readAll(in.get(), [&](std::string_view chunk) {
        if (!copying) {
            std::uint64_t tailStart = 0;
            reader.feed(chunk, [&](const ListItemReader::Item& item) {
                tailStart = item.end;
                return ++items < kNameListSlots;
            });
            if (items < kNameListSlots) {
                chunkStart += chunk.size();
                return true;
            }
            copying = true;
            chunk.remove_prefix(static_cast<std::size_t>(tailStart - chunkStart));
        }
        written = writeAll(out, chunk);
        return written;
    });
    return read && written;
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string{"/"} : path.substr(0, slash);
}

// Writes content, then the overflow of the old file when asked, to a new file
// in the folder of path and renames it over path. The old file, if any, keeps
// its place until the new one is complete on disk. The folder is locked while
// this runs, so two copies of the program saving at once each write a whole
// file, and the one temporary name lets a save clear what a crash left.
bool replaceFile(const std::string& path, std::string_view content, const struct stat* old,
                 bool overflow)
{
    const auto folder = folderOf(path);
    const auto temp = folder + "/." + path.substr(path.rfind('/') + 1) + ".tmp";
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.get() < 0) {
        return false;
    }
    int locked = 0;
    while ((locked = ::flock(dir.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        return false;
    }
    ::unlink(temp.c_str());
    Fd out{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
    if (out.get() < 0) {
        return false;
    }
    if (old != nullptr) {
        // Best effort: a file system without owners or modes keeps its own.
        [[maybe_unused]] const int chmodResult = ::fchmod(out.get(), old->st_mode & 07777);
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
            [[maybe_unused]] const int chownResult = ::fchown(out.get(), old->st_uid, old->st_gid);
        }
    }
    const bool ok = writeAll(out.get(), content) && (!overflow || copyOverflow(path, out.get()))
                    && ::fsync(out.get()) == 0 && out.close()
                    && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    ::fsync(dir.get());
    return true;
}

} // namespace

std::u16string GetListPath()
{
    return platform::appSiblingPath(u".dat");
}

bool FileExists(std::u16string strPath)
{
    return platform::fileAttributes(platform::toUtf8(strPath)).has_value();
}

bool LoadNameList()
{
    auto& state = loadState();
    state = {};
    if (!FileExists(GetListPath())) {
        return true;
    }
    const auto path = platform::toUtf8(GetListPath());
    Fd in{openRegularFile(path)};
    if (in.get() < 0) {
        state.complete = false;
        return false;
    }
    std::size_t next = 0;
    const auto onItem = [&](const ListItemReader::Item& item) {
        if (next == kNameListSlots) {
            // The rest stays in the file; SaveNameList copies it from there.
            state.overflow = true;
            return false;
        }
        auto name = item.tooLong ? std::u16string{} : platform::fromCp932(item.bytes);
        if (item.tooLong || item.bytes.find('"') != std::string_view::npos
            || platform::toCp932(name) != item.bytes) {
            state.complete = false;
            return true;
        }
        NameList[next++] = std::move(name);
        return true;
    };
    ListItemReader reader;
    const bool read = readAll(in.get(), [&](std::string_view chunk) { return reader.feed(chunk, onItem); });
    if (!read) {
        state.complete = false;
    } else {
        reader.finish(onItem);
    }
    return state.complete;
}

bool SaveNameList()
{
    if (nameListHeld()) {
        whenNameListFree([] { SaveNameList(); });
        return false;
    }
    const auto& state = loadState();
    if (!state.complete) {
        return false;
    }
    const auto path = platform::toUtf8(GetListPath());
    struct stat old {};
    const bool hadFile = ::stat(path.c_str(), &old) == 0;
    // Opening the old file for writing would fail; so does the save.
    if (hadFile && ::access(path.c_str(), W_OK) != 0) {
        return false;
    }
    std::string content;
    content.reserve(64 * 1024);
    for (const auto& name : NameList) {
        if (!name.empty()) {
            appendLine(content, name);
        }
    }
    return replaceFile(path, content, hadFile ? &old : nullptr, state.overflow);
}

} // namespace catalogue
