/*
 * Exercises profile writes and reads against a real POSIX file system: permission bits, owners,
 * symbolic links, locks, damaged content and writers that are killed. The usual path is to lay
 * down exact bytes in the fixture's folder, change one value through the profile functions, then
 * compare the raw bytes or a parsed snapshot with what is expected. Tests that need a second
 * process or a process-wide limit fork, and the child ends in _exit or by SIGKILL so that it never
 * goes on into the test framework's code. The parent must reap a child before it judges what that
 * child left on disk.
 */
#include "ProfileApiTestSupport.h"
#include "platform/FileIo.h"
#include "tests/support/TestFiles.h"

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ProfileFile = ProfileFolder;

namespace fs = std::filesystem;

// Splits a NUL-separated list up to its empty item.
std::vector<std::string> items(const std::string& buffer, DWORD n)
{
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < n;) {
        const std::size_t end = buffer.find('\0', pos);
        // An empty item ends the list even when n counts more text after it, so a section with an
        // empty name hides itself and whatever is listed after it. For "x=1\0Y=2\0" with n = 8 the
        // items start at 0 and 4, and position 8 ends the loop.
        if (end == pos || end == std::string::npos)
            break;
        out.push_back(buffer.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// Every section name with its lines, as the list functions give them.
std::map<std::string, std::vector<std::string>> snapshot(const std::string& path)
{
    // 16 MB leaves ample room for the largest file used here, which has one line of 5 MB. A
    // smaller buffer would cut the list, and the comparison of two snapshots could miss a
    // difference.
    std::string buffer(16 << 20, '\0');
    const auto size = static_cast<DWORD>(buffer.size());
    std::map<std::string, std::vector<std::string>> sections;
    // The call fills the buffer while the arguments of items are being evaluated. This works in
    // whatever order they are evaluated because items takes the buffer by reference; taken by
    // value, it could be copied before it is filled.
    for (const std::string& name :
         items(buffer, GetPrivateProfileSectionNamesA(buffer.data(), size, path.c_str()))) {
        std::string lines(16 << 20, '\0');
        sections[name] =
            items(lines, GetPrivateProfileSectionA(name.c_str(), lines.data(), size, path.c_str()));
    }
    return sections;
}

// The child's exit status: 0 when it ran through.
int waitChild(pid_t pid)
{
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    // Death by signal gives 128 plus the signal number, for example 137 for SIGKILL (9), so a
    // crashed child cannot pass for one that returned 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(ProfileFile, WriteKeepsPermissionBits)
{
    put("[s]\r\nk=1\r\n");
    // 0640 differs from the 0644 that a new file commonly gets, so a write that swaps in a new
    // file without copying the mode shows up here.
    ASSERT_EQ(::chmod(m_path.c_str(), 0640), 0);
    EXPECT_NE(set("s", "k", "2"), 0);
    struct stat st {};
    ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(bytes(), "[s]\r\nk=2\r\n");
}

TEST_F(ProfileFile, FailedWriteLeavesTheFileAsItWas)
{
    const std::string kFile = "[s]\r\nk=old\r\n";

    // A folder that is a regular file.
    const std::string notFolder = (m_folder / "plain").string();
    // Using a regular file as a folder makes the path lookup itself fail, which holds for root
    // too.
    writeBytes(notFolder, kFile);
    EXPECT_EQ(WritePrivateProfileStringA("s", "k", "new", (notFolder + "/Nuvik.ini").c_str()), 0);
    EXPECT_EQ(readBytes(notFolder), kFile);

    // A profile path that names a folder.
    fs::create_directory(m_folder / "dir.ini");
    EXPECT_EQ(WritePrivateProfileStringA("s", "k", "new", (m_folder / "dir.ini").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(m_folder / "dir.ini"));

    // The disk refuses the new content midway (a file size limit, which holds
    // for root too): the old file stays and no temporary file is left.
    put(kFile);
    // The size limit and the ignored signal apply to a whole process, so they are set in a child
    // and the parent's own writes stay unlimited.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default SIGXFSZ kills the process. Ignored, it lets the write call fail with an error
        // instead, and that error is what set has to report.
        std::signal(SIGXFSZ, SIG_IGN);
        // 8 bytes is less than the old content (12 bytes) and the new one (38 bytes), so the new
        // file cannot be completed whichever way it is written.
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(set("s", "k", "a value longer than the limit") == 0 ? 0 : 1);
    }
    EXPECT_EQ(waitChild(pid), 0);
    EXPECT_EQ(bytes(), kFile);
    EXPECT_FALSE(fs::exists(m_folder / ".Nuvik.ini.tmp"));
    EXPECT_EQ(get("s", "k"), "old");
}

TEST_F(ProfileFile, WriteToUnwritableFolderFails)
{
    put("[s]\r\nk=old\r\n");
    // Readable by everyone, writable by nobody but root.
    fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                  | fs::perms::group_exec | fs::perms::others_read
                                  | fs::perms::others_exec);
    // Root is not held back by permission bits, so the calls must run as another user to mean
    // anything. The writes cover a changed key and a new section, and the read must still work
    // where that user can create nothing.
    EXPECT_TRUE(testsupport::runAsOrdinaryUser([&] {
        return set("s", "k", "new") == 0 && set("t", "k", "new") == 0 && get("s", "k") == "old";
    }));
    EXPECT_EQ(bytes(), "[s]\r\nk=old\r\n");
}

// A rename needs write permission on the folder, not on the file it replaces. Replacing the
// profile by rename would therefore succeed here, so the write has to respect the profile's own
// mode.
TEST_F(ProfileFile, ReadOnlyFileInWritableFolderIsNotWritten)
{
    const std::string kFile = "[s]\r\nk=old\r\nj=1\r\n";
    const struct {
        const char* name;
        const char* section;
        const char* key;
        const char* value; // null removes the key
    } kCases[] = {
        {"change a value", "s", "k", "new"},
        {"add a section", "t", "k", "new"},
        {"remove a key", "s", "j", nullptr},
        {"write the value it has", "s", "k", "old"},
    };
    // Anyone may make and rename files in the folder; the profile is read-only.
    fs::permissions(m_folder, fs::perms::all);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        put(kFile);
        ASSERT_EQ(::chmod(m_path.c_str(), 0444), 0);
        EXPECT_TRUE(testsupport::runAsOrdinaryUser([&] {
            // Storing the value the key already has must fail as well, although on a writable
            // profile the same call succeeds without changing a byte.
            return set(c.section, c.key, c.value) == 0 && get("s", "k") == "old";
        }));
        EXPECT_EQ(bytes(), kFile);
        struct stat st {};
        ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_FALSE(fs::exists(m_folder / ".Nuvik.ini.tmp"));
    }
}

TEST_F(ProfileFile, WriteKeepsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const struct {
        const char* name;
        uid_t uid;
        gid_t gid;
    } kCases[] = {
        {"another user and group", 65534, 65534},
        {"another group only", 0, 65534},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        put("[s]\r\nk=1\r\n");
        ASSERT_EQ(::chown(m_path.c_str(), c.uid, c.gid), 0);
        // The group write bit in 0664 is one that a umask of 022 strips from a new file, so the
        // mode has to be set explicitly on a replacement.
        ASSERT_EQ(::chmod(m_path.c_str(), 0664), 0);
        EXPECT_NE(set("s", "k", "2"), 0);
        // Removing a key is a second rewrite of the file, and it must keep owner, group and mode
        // just as the change of a value does.
        EXPECT_NE(set("s", "k", nullptr), 0);
        struct stat st {};
        ASSERT_EQ(::stat(m_path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.uid);
        EXPECT_EQ(st.st_gid, c.gid);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
        EXPECT_EQ(bytes(), "[s]\r\n");
    }
}

TEST_F(ProfileFile, NextWriteRemovesTemporaryLeftByACrash)
{
    put("[s]\r\nk=1\r\n");
    // The leftover has no final line end and holds a different value, so any part of it that
    // reached the profile would show in the byte comparison.
    writeBytes((m_folder / ".Nuvik.ini.tmp").string(), "[s]\r\nk=half");
    EXPECT_NE(set("s", "k", "2"), 0);
    EXPECT_FALSE(fs::exists(m_folder / ".Nuvik.ini.tmp"));
    EXPECT_EQ(bytes(), "[s]\r\nk=2\r\n");
}

TEST_F(ProfileFile, ReadSeesEveryChangeByOthers)
{
    const struct {
        const char* name;
        std::string after; // written over the file in place, or renamed over it
        // True with an empty text means that the file is removed and nothing takes its place.
        bool rename;
    } kCases[] = {
        {"same size in place", "[s]\r\nk=2\r\n", false},
        {"longer in place", "[s]\r\nk=22\r\n", false},
        {"renamed over", "[s]\r\nk=3\r\n", true},
        {"removed", "", true},
    };
    // The cases differ in what gives the change away: the same-size case leaves the length as it
    // was, the longer one alters it, and the rename brings in a different file under the old name.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        put("[s]\r\nk=1\r\n");
        // Once its last change is old enough, the parsed file is kept.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Reading twice before the change gives the second read the chance to be answered from the
        // kept copy, so the read after the change really tests whether that copy is dropped.
        ASSERT_EQ(get("s", "k", "none"), "1");
        ASSERT_EQ(get("s", "k", "none"), "1");
        if (!c.rename) {
            put(c.after);
        } else if (c.after.empty()) {
            fs::remove(m_path);
        } else {
            const std::string other = (m_folder / "other").string();
            writeBytes(other, c.after);
            fs::rename(other, m_path);
        }
        // Cuts the value out of the text: "[s]\r\n" and "k=" are 7 bytes in front, and the line
        // end is 2 more. "[s]\r\nk=22\r\n" has 11 bytes, so 2 bytes from offset 7 give "22".
        const std::string expected = c.after.empty() ? "none" : c.after.substr(7, c.after.size() - 9);
        EXPECT_EQ(get("s", "k", "none"), expected);
    }
}

TEST_F(ProfileFile, HostileFilesAnswerAndKeepOtherSections)
{
    // The standard fixes the output of mt19937 for a given seed, so the binary case has the same
    // bytes on every run and a failure can be repeated.
    std::mt19937 random(20261221);
    std::string binary(8192, '\0');
    for (char& b : binary)
        b = static_cast<char>(random());
    // The length is given because the text holds NUL bytes; without it the string would end after
    // the first 3 bytes.
    const std::string utf16("\xff\xfe[\0s\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0", 22);
    const struct {
        const char* name;
        std::string file;
    } kCases[] = {
        {"binary", "[first]\r\nk=1\r\n" + binary + "\r\n[last]\r\nk=2\r\n"},
        {"NUL bytes", std::string("[a]\r\nk=v\0w\r\n\0\0\r\n[b\0c]\r\nj=1\r\n", 29)},
        {"UTF-16", utf16},
        {"line of 5 MB", "[a]\r\nk=" + std::string(5 << 20, 'x') + "\r\n[b]\r\nj=1"},
        {"invalid code page 932", "[\x85\x40\x83]\r\n\x83=\x83\r\n[\xfd\xfe\xff\x80]\r\nk=\xa0\x83"},
        {"duplicates", "[a]\r\nk=1\r\nk=2\r\n[A]\r\nk=3\r\n[a]\r\nj=4"},
        {"only brackets", "[[[]]]\r\n[x\r\n]\r\n[]]\r\n="},
        {"no line end", "[a]"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        put(c.file);
        auto before = snapshot(m_path);
        std::string buffer(64, '\0');
        // The results of these two reads are not compared. They only have to return, even when the
        // value is megabytes long and the buffer holds 64 bytes.
        GetPrivateProfileStringA("a", "k", "d", buffer.data(), 64, m_path.c_str());
        GetPrivateProfileIntA("a", "k", 0, m_path.c_str());

        ASSERT_NE(set("Nuvik new", "Doc", "memo"), 0);
        if (!before.empty()) {
            // The first section in the map's sorted order, which need not be the first one in the
            // file.
            ASSERT_NE(set(before.begin()->first.c_str(), "Added", "1"), 0);
        }
        EXPECT_EQ(get("Nuvik new", "Doc"), "memo");

        auto after = snapshot(m_path);
        if (!before.empty()) {
            EXPECT_EQ(get(before.begin()->first.c_str(), "Added"), "1");
            // A new key goes after the section's last key, so it is expected at the end of the
            // lines. Comparing whole snapshots afterwards also shows any other listed section that
            // lost or gained a line.
            before.begin()->second.push_back("Added=1");
        }
        before["Nuvik new"] = {"Doc=memo"};
        EXPECT_EQ(after, before);
    }
}

TEST_F(ProfileFile, TwoProcessesWritingAtOnceLoseNoWrite)
{
    // No profile is put down first, so the two processes also race to create it.
    constexpr int kWrites = 60;
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            int failed = 0;
            for (int i = 0; i < kWrites; ++i) {
                // The letter keeps the processes apart: the first writes a0 to a59, the second b0
                // to b59. No key is written twice, so a missing one is a lost write and not an
                // overwritten one.
                const std::string key = std::string(1, static_cast<char>('a' + p)) + std::to_string(i);
                // Both write into one section and into a section of their own.
                failed += set("shared", key.c_str(), "v") == 0;
                failed += set(key.c_str(), "k", "v") == 0;
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
    }
    EXPECT_EQ(waitChild(children[0]), 0);
    EXPECT_EQ(waitChild(children[1]), 0);

    const auto sections = snapshot(m_path);
    // One shared section plus 2 * 60 single ones gives 121, and the shared one must hold 120
    // lines. A process that put back a version read before the other's write would lower these
    // counts.
    EXPECT_EQ(sections.size(), 1u + 2 * kWrites);
    ASSERT_TRUE(sections.contains("shared"));
    EXPECT_EQ(sections.at("shared").size(), 2u * kWrites);
    for (const char* who : {"a", "b"}) {
        for (int i = 0; i < kWrites; ++i) {
            const std::string key = who + std::to_string(i);
            EXPECT_EQ(get("shared", key.c_str()), "v") << key;
            EXPECT_EQ(get(key.c_str(), "k"), "v") << key;
        }
    }
}

TEST_F(ProfileFile, LinkedProfileIsWrittenAtItsTarget)
{
    fs::create_directories(m_folder / "real" / "deeper");
    const struct {
        const char* name;
        // A relative target is resolved from the folder of the link itself, so "real/hop" pointing
        // to "deeper/end.ini" leads to "real/deeper/end.ini".
        std::vector<std::pair<std::string, std::string>> links; // link (in m_folder), its target
        std::string target;                                     // the file written, in m_folder
        bool exists;
    } kCases[] = {
        {"absolute link", {{"Nuvik.ini", (m_folder / "real/abs.ini").string()}}, "real/abs.ini", true},
        {"relative link", {{"Nuvik.ini", "real/rel.ini"}}, "real/rel.ini", true},
        {"chain of links", {{"Nuvik.ini", "real/hop"}, {"real/hop", "deeper/end.ini"}},
         "real/deeper/end.ini", true},
        {"link to nowhere", {{"Nuvik.ini", "real/new.ini"}}, "real/new.ini", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const auto& [link, target] : c.links) {
            // Removes the link of the case before, not the file it points to; creating a link over
            // an existing name would fail.
            fs::remove(m_folder / link);
            fs::create_symlink(target, m_folder / link);
        }
        const fs::path target = m_folder / c.target;
        // The link to nowhere starts without a target. The first write must create it, and both
        // kinds of case end with the same bytes.
        if (c.exists)
            writeBytes(target.string(), "[s]\r\nk=old\r\n");
        EXPECT_NE(set("s", "k", "new"), 0);
        EXPECT_NE(set("t", "k", "1"), 0);
        // A rename onto the profile path itself would turn the link into a regular file and leave
        // the target with its old content.
        EXPECT_TRUE(fs::is_symlink(m_path));
        EXPECT_EQ(readBytes(target.string()), "[s]\r\nk=new\r\n[t]\r\nk=1\r\n");
        EXPECT_EQ(get("t", "k"), "1");
        // Lock and temporary file lie beside the target.
        const fs::path folder = target.parent_path();
        EXPECT_TRUE(fs::exists(folder / ("." + target.filename().string() + ".lock")));
        // With the lock named after the target, writers that reach one file through different
        // links wait for the same lock.
        EXPECT_FALSE(fs::exists(m_folder / ".Nuvik.ini.lock"));
        EXPECT_FALSE(fs::exists(folder / ("." + target.filename().string() + ".tmp")));
    }

    // The shared replace that the list file uses too.
    fs::remove(m_path);
    fs::create_symlink("real/list.dat", m_path);
    // The target does not exist yet, so beginning a replace must also work through a link to a
    // missing file.
    const auto session = platform::AtomicReplace::begin(m_path);
    ASSERT_TRUE(session.has_value());
    ASSERT_TRUE(session->replace([](platform::ReplacementWriter& out) { return out.write("names"); }));
    EXPECT_EQ(readBytes((m_folder / "real/list.dat").string()), "names");
    EXPECT_TRUE(fs::is_symlink(m_path));

    // A loop of links is no file: nothing is written.
    fs::remove(m_path);
    fs::create_symlink("loop.ini", m_path);
    fs::create_symlink("Nuvik.ini", m_folder / "loop.ini");
    EXPECT_EQ(set("s", "k", "v"), 0);
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_TRUE(fs::is_symlink(m_folder / "loop.ini"));
}

TEST_F(ProfileFile, WriterStoppedHoldingTheLockDelaysOthersForABoundedTime)
{
    put("[s]\r\nk=old\r\n");
    constexpr auto kWait = std::chrono::milliseconds(300);
    // The wait is a setting outside the fixture, so it outlives this test unless it is put back at
    // the end.
    platform::setLockWait(kWait);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Takes the lock as a writer does, then stops as under a debugger.
        const int fd = ::open((m_folder / ".Nuvik.ini.lock").c_str(), O_RDWR | O_CREAT, 0666);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        (void)::write(ready[1], &ok, 1);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    char ok = 0;
    // Blocks until the holder reports, so the timing below starts with the lock surely taken.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(set("s", "k", "new"), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, kWait);
    // The write must give up between 300 and 1300 ms: not before its wait is over, with one second
    // of slack for a busy machine.
    EXPECT_LT(waited, kWait + std::chrono::seconds(1));
    EXPECT_EQ(bytes(), "[s]\r\nk=old\r\n");
    EXPECT_EQ(get("s", "k"), "old");
    EXPECT_FALSE(fs::exists(m_folder / ".Nuvik.ini.tmp"));

    // Once the holder is gone the next write goes through.
    ::kill(holder, SIGKILL);
    // SIGKILL ends even a stopped process, and the kernel drops its lock when its descriptors
    // close. Reaping it first makes sure that has happened before the next write.
    waitChild(holder);
    EXPECT_NE(set("s", "k", "new"), 0);
    EXPECT_EQ(get("s", "k"), "new");
    platform::setLockWait(platform::kDefaultLockWait);
    ::close(ready[0]);
    ::close(ready[1]);
}

// The profile of the kill test with the given Doc value in each record.
std::string records(const std::vector<std::string>& docs)
{
    // The layout must match the file byte for byte, since the kill test rebuilds the whole profile
    // from the Doc values alone and compares it.
    std::string file;
    for (std::size_t r = 0; r < docs.size(); ++r) {
        const std::string name = "file" + std::to_string(r) + ".txt";
        file += "[" + name + "]\r\nPass=/home/user/" + name + "\r\nName=" + name +
                "\r\nSize=1,234\r\nDate=26/12/21 10:00:00\r\nType=A\r\nVer=1.0.0.0\r\nSei=1.0\r\nDoc=" +
                docs[r] + "\r\n";
    }
    return file;
}

TEST_F(ProfileFile, KilledWriterLeavesTheOldOrTheNewFile)
{
    constexpr int kRecords = 40;
    std::vector<std::string> docs(kRecords, "memo");
    put(records(docs));
    std::mt19937 random(7);
    for (int round = 0; round < 25; ++round) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (unsigned i = 0;; ++i) {
                // For i = 41 this is file1.txt with the value "memo ++++++41": 41 % 40 is 1 and 41
                // % 7 is 6. The loop has no exit; the child runs until it is killed.
                const std::string section = "file" + std::to_string(i % kRecords) + ".txt";
                // Values of changing length move every byte after them.
                const std::string value = "memo " + std::string(i % 7, '+') + std::to_string(i);
                set(section.c_str(), "Doc", value.c_str());
            }
        }
        // A pause of 0 to 7999 microseconds lets the kill land at different points of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 8000));
        ::kill(pid, SIGKILL);
        waitChild(pid);

        // The file must be a whole version: the records as written, each Doc
        // one of the values the writer stores.
        for (int r = 0; r < kRecords; ++r)
            docs[static_cast<std::size_t>(r)] =
                get(("file" + std::to_string(r) + ".txt").c_str(), "Doc", "<missing>");
        // Each Doc is taken from the file itself, so this proves that everything around the values
        // is intact. A lost record reads as "<missing>", which the file does not contain, and so
        // fails too.
        ASSERT_EQ(bytes(), records(docs)) << "round " << round;
    }
    // The writers got through some writes before they were killed.
    EXPECT_NE(docs, std::vector<std::string>(kRecords, "memo"));
    // A killed writer may leave its temporary file behind, so its absence is checked only after
    // one more write has gone through.
    EXPECT_NE(set("file0.txt", "Doc", "last"), 0);
    EXPECT_FALSE(fs::exists(m_folder / ".Nuvik.ini.tmp"));
}

} // namespace
