#include "ProfileApiTestSupport.h"
#include "platform/ProfileDocument.h"
#include "platform/ProfileStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class ProfileCache : public ProfileFolder {
protected:
    void TearDown() override
    {
        platform::simulateCoarseFileTimes(0ns, 0ns);
        platform::useFileWatches(true);
        ProfileFolder::TearDown();
    }

    // Runs body with the copy a write keeps trusted through a watch on the
    // file, then compared with the file as where there is no watch: both
    // must see others' changes.
    template <typename Body>
    static void inEachWatchMode(const Body& body)
    {
        for (const bool watches : {true, false}) {
            SCOPED_TRACE(watches ? "watched" : "compared");
            platform::useFileWatches(watches);
            body();
        }
    }

    // What another program does that writes the file where it is: the same
    // inode, the same size.
    void rewriteInPlace(const std::string& bytes) const
    {
        const int fd = ::open(m_path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        ASSERT_EQ(::close(fd), 0);
        ASSERT_EQ(this->bytes(), bytes);
    }
};

// With file times in steps of an hour, another program's rewrite of the same
// size leaves the file's size and times as this process's own write left
// them, as a kernel with jiffy-grained times does within one tick.
TEST_F(ProfileCache, RewriteByAnotherProgramRightAfterAWriteIsSeen)
{
    enum class Next { Read, Write, Batch };
    const struct {
        const char* name;
        bool readBefore;  // read once between the write and the rewrite
        bool afterMargin; // the next access comes once the stamp's tick is long past
        Next next;
    } kCases[] = {
        {"read at once", false, false, Next::Read},
        {"read later", false, true, Next::Read},
        {"read, rewritten, read later", true, true, Next::Read},
        {"written at once", false, false, Next::Write},
        {"read, rewritten, written later", true, true, Next::Write},
        {"batch at once", false, false, Next::Batch},
        {"read, rewritten, batch later", true, true, Next::Batch},
    };
    inEachWatchMode([&] {
        for (const auto& c : kCases) {
            SCOPED_TRACE(c.name);
            platform::simulateCoarseFileTimes(1h, 0ns);
            put("[s]\r\nj=1\r\n");
            ASSERT_NE(set("s", "k", "1"), 0);
            if (c.readBefore) {
                ASSERT_EQ(get("s", "j"), "1");
            }
            rewriteInPlace("[s]\r\nj=2\r\nk=1\r\n");
            if (c.afterMargin)
                platform::simulateCoarseFileTimes(1h, 2h);
            switch (c.next) {
            case Next::Read:
                EXPECT_EQ(get("s", "j"), "2");
                break;
            case Next::Write:
                ASSERT_NE(set("s", "k", "3"), 0);
                EXPECT_EQ(bytes(), "[s]\r\nj=2\r\nk=3\r\n");
                break;
            case Next::Batch: {
                platform::ProfileBatch batch(m_path);
                EXPECT_EQ(get("s", "j"), "2");
                ASSERT_NE(set("s", "k", "3"), 0);
                ASSERT_TRUE(batch.commit());
                EXPECT_EQ(bytes(), "[s]\r\nj=2\r\nk=3\r\n");
                break;
            }
            }
        }
    });
}

// A batch opened right after a write starts from the copy that write kept;
// a rewrite while it is open is found at the commit, and the batch's writes
// go onto it as separate writes would.
TEST_F(ProfileCache, BatchCommitSeesARewriteMadeWhileItWasOpen)
{
    const struct {
        const char* name;
        const char* value;    // the batch's write of k
        const char* expected; // the file after the commit
    } kCases[] = {
        {"change", "3", "[s]\r\nk=3\r\nj=2\r\n"},
        {"same as the batch started from", "1", "[s]\r\nk=1\r\nj=2\r\n"},
    };
    inEachWatchMode([&] {
        for (const auto& c : kCases) {
            SCOPED_TRACE(c.name);
            platform::simulateCoarseFileTimes(1h, 0ns);
            put("[s]\r\nk=0\r\nj=1\r\n");
            ASSERT_NE(set("s", "k", "1"), 0);
            platform::ProfileBatch batch(m_path);
            ASSERT_NE(set("s", "k", c.value), 0);
            rewriteInPlace("[s]\r\nk=2\r\nj=2\r\n");
            ASSERT_TRUE(batch.commit());
            EXPECT_EQ(bytes(), c.expected);
        }
    });
}

// The same with the real clock and file times: on a kernel that stamps files
// from a jiffy clock the rewrite nearly always lands in the tick of the write.
TEST_F(ProfileCache, RewriteInPlaceRightAfterAWriteIsSeenWithRealTimes)
{
    inEachWatchMode([&] {
        put("[s]\r\nj=0\r\n");
        for (int round = 0; round < 50; ++round) {
            SCOPED_TRACE(round);
            const std::string before = std::to_string(round % 10);
            const std::string after = std::to_string((round + 1) % 10);
            ASSERT_NE(set("s", "k", before.c_str()), 0);
            rewriteInPlace("[s]\r\nj=0\r\nk=" + after + "\r\n");
            ASSERT_EQ(get("s", "k"), after);
        }
    });
}

// Each way another program can change the file where it is, after the
// watch is set, with the size and times left as the write left them.
TEST_F(ProfileCache, ChangeInPlaceAfterTheWatchIsSetIsSeen)
{
    const std::string changed = "[s]\r\nj=2\r\nk=1\r\n";
    const struct {
        const char* name;
        void (*change)(const std::string& path, const std::string& bytes);
    } kCases[] = {
        {"written over",
         [](const std::string& path, const std::string& bytes) {
             const int fd = ::open(path.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0),
                       static_cast<ssize_t>(bytes.size()));
             ASSERT_EQ(::close(fd), 0);
         }},
        {"truncated and written", [](const std::string& path,
                                     const std::string& bytes) { writeBytes(path, bytes); }},
        {"through another link",
         [](const std::string& path, const std::string& bytes) {
             const std::string other = path + ".link";
             ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
             writeBytes(other, bytes);
             ASSERT_EQ(::unlink(other.c_str()), 0);
         }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        platform::simulateCoarseFileTimes(1h, 0ns);
        put("[s]\r\nj=1\r\n");
        ASSERT_NE(set("s", "k", "1"), 0);
        ASSERT_EQ(get("s", "j"), "1");
        c.change(m_path, changed);
        ASSERT_EQ(bytes(), changed);
        EXPECT_EQ(get("s", "j"), "2");
    }
}

// The inodes this process watches, from the kernel's view of its inotify
// descriptors.
std::vector<ino_t> watchedInodes()
{
    std::vector<ino_t> inodes;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(fd.path(), error) != "anon_inode:inotify")
            continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        std::string line;
        while (std::getline(info, line)) {
            unsigned long ino = 0;
            if (std::sscanf(line.c_str(), "inotify wd:%*x ino:%lx", &ino) == 1)
                inodes.push_back(static_cast<ino_t>(ino));
        }
    }
    std::sort(inodes.begin(), inodes.end());
    return inodes;
}

ino_t inodeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_ino;
}

// A watch is a limited resource of the user's: one is held on the file a
// write just made, moves to the next file a write makes, and goes once the
// copy is settled, when the copy leaves the cache, and never where watches
// are not used.
TEST_F(ProfileCache, AWatchIsHeldOnlyOnAWrittenCopyNotSettledYet)
{
    struct statfs fs {};
    ASSERT_EQ(::statfs(m_folder.c_str(), &fs), 0);
    if (fs.f_type != EXT4_SUPER_MAGIC && fs.f_type != TMPFS_MAGIC)
        GTEST_SKIP() << "no watches on this file system";
    platform::simulateCoarseFileTimes(1h, 0ns);
    put("[s]\r\nj=1\r\n");
    EXPECT_EQ(get("s", "j"), "1");
    EXPECT_EQ(watchedInodes(), std::vector<ino_t>{});

    ASSERT_NE(set("s", "k", "1"), 0);
    EXPECT_EQ(watchedInodes(), std::vector{inodeOf(m_path)});
    EXPECT_EQ(get("s", "k"), "1");
    ASSERT_NE(set("s", "k", "2"), 0);
    EXPECT_EQ(watchedInodes(), std::vector{inodeOf(m_path)});
    {
        platform::ProfileBatch batch(m_path);
        ASSERT_NE(set("s", "k", "3"), 0);
        ASSERT_NE(set("s", "j", "3"), 0);
        ASSERT_TRUE(batch.commit());
    }
    EXPECT_EQ(watchedInodes(), std::vector{inodeOf(m_path)});

    platform::simulateCoarseFileTimes(1h, 2h);
    EXPECT_EQ(get("s", "k"), "3");
    EXPECT_EQ(watchedInodes(), std::vector<ino_t>{});

    // More profiles than the cache keeps.
    platform::simulateCoarseFileTimes(1h, 0ns);
    for (int i = 0; i < 6; ++i) {
        const std::string path = (m_folder / ("p" + std::to_string(i) + ".ini")).string();
        ASSERT_NE(WritePrivateProfileStringA("s", "k", "1", path.c_str()), 0);
    }
    EXPECT_EQ(watchedInodes().size(), 4u);

    platform::useFileWatches(false);
    for (int i = 0; i < 6; ++i) {
        const std::string path = (m_folder / ("p" + std::to_string(i) + ".ini")).string();
        ASSERT_NE(WritePrivateProfileStringA("s", "k", "2", path.c_str()), 0);
    }
    EXPECT_EQ(watchedInodes(), std::vector<ino_t>{});
}

// Writes applied one after another to the parsed copy give the bytes a fresh
// parse of the file before each write gives, whatever line ends the file has.
TEST(ProfileDocumentApply, GivesTheBytesOfAFreshParse)
{
    const struct {
        const char* name;
        std::string file;
    } kCases[] = {
        {"header without line end", "[a]"},
        {"header with CR only", "[a]\r"},
        {"header with LF only", "[a]\n"},
        {"empty file", ""},
        {"key without line end", "[a]\r\nk=1"},
        {"keys with CR only", "[a]\rk=1\r"},
        {"blank line without line end", "[a]\n  "},
        {"indented header without line end", "x=1\r\n  [a]"},
        {"text before any section", "x"},
    };
    const struct {
        const char* section;
        const char* key;
    } kWrites[] = {{"fuzz new", "Doc"}, {"a", "Key"}, {"a", "Other"}, {"fuzz new", "Key"},
                   {"b", "Key"},        {"a", "Key"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        platform::ProfileDocument kept(c.file);
        for (const auto& w : kWrites) {
            SCOPED_TRACE(std::string(w.section) + "/" + w.key);
            const platform::ProfileDocument fresh(kept.bytes());
            const auto splice = kept.setValue(w.section, w.key, "v");
            const auto freshSplice = fresh.setValue(w.section, w.key, "v");
            ASSERT_EQ(splice.has_value(), freshSplice.has_value());
            if (!splice)
                continue;
            platform::ProfileDocument expected = fresh;
            expected.apply(*freshSplice);
            kept.apply(*splice);
            ASSERT_EQ(kept.bytes(), expected.bytes());
            EXPECT_EQ(kept.sectionNames(), platform::ProfileDocument(kept.bytes()).sectionNames());
            EXPECT_EQ(kept.value(w.section, w.key), "v");
        }
    }
}

} // namespace
