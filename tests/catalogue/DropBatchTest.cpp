/*
 * Drops real files through handleDrop and checks from outside that the profile is swapped as a
 * whole. A replaced file has a new inode number, a replacement that fails must leave the old
 * bytes, and a process killed at a random moment must leave whole records. The state and the name
 * table live as long as one test, so a later drop of the same file name works on the record that
 * the earlier drop made.
 */
#include "catalogue/Drop.h"

#include "platform/ProfileApi.h"
#include "platform/Utf8.h"
#include "profile/IniFunctions.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using catalogue::DetailsState;
using catalogue::DropData;
using catalogue::handleDrop;
using catalogue::NameTable;
using profile::GetIniString;
using profile::SetIniString;

class DropBatchTest : public ::testing::Test {
protected:
    std::u16string file(const std::string& relative, std::size_t bytes)
    {
        const auto path = m_exe.path() / "files" / relative;
        fs::create_directories(path.parent_path());
        testsupport::writeFile(path, std::string(bytes, 'x'));
        return platform::fromUtf8(path.string());
    }
    void drop(const std::u16string& path) { handleDrop(DropData{true, {path}}, m_state, *m_table); }
    fs::path profilePath() const { return m_exe.path() / "Nuvik.ini"; }
    // Gives 0 when there is no profile. Renaming a new file over the old one changes the number,
    // while writing into the file in place keeps it.
    ino_t inode() const
    {
        struct stat st {};
        return ::stat(profilePath().c_str(), &st) == 0 ? st.st_ino : 0;
    }

    testsupport::ExecutableFolder m_exe{"nuvik-dropbatch"};
    DetailsState m_state;
    std::unique_ptr<NameTable> m_table = std::make_unique<NameTable>();
};

TEST_F(DropBatchTest, NewRecordAndItsChangesAreOneReplaceEach)
{
    // Makes the profile exist, so that start is the number of a real file and not 0.
    ASSERT_TRUE(SetIniString(u"Locate", u"x", u"0"));
    const ino_t start = inode();
    drop(file("one/a.txt", 10));
    const ino_t created = inode();
    EXPECT_NE(created, start);
    EXPECT_EQ(GetIniString(u"a.txt", u"Doc", u"missing"), u"");

    // Pass and Size differ: both are written in one replace, and the slots
    // show the values read back.
    drop(file("two/a.txt", 2000));
    EXPECT_NE(inode(), created);
    EXPECT_EQ(GetIniString(u"a.txt", u"Pass", u""), m_state.DetailSlot[0]);
    EXPECT_EQ(GetIniString(u"a.txt", u"Size", u""), m_state.DetailSlot[2]);
}

TEST_F(DropBatchTest, FailedReplaceLeavesSlotsShowingWhatTheFileHolds)
{
    const auto first = file("one/a.txt", 10);
    drop(first);
    const std::u16string storedSize = GetIniString(u"a.txt", u"Size", u"");
    const auto second = file("two/a.txt", 2000);
    const std::string before = testsupport::readFile(profilePath());
    // Readable by everyone, writable by nobody but root.
    fs::permissions(m_exe.path(), fs::perms::owner_read | fs::perms::owner_exec
                                      | fs::perms::group_read | fs::perms::group_exec
                                      | fs::perms::others_read | fs::perms::others_exec);
    // Root is not held by permission bits, so the drop runs as an ordinary user, who can read the
    // profile but not put a new file in its folder. Slots 0 and 2 must then go on showing the path
    // and size of the 10-byte file.
    EXPECT_TRUE(testsupport::runAsOrdinaryUser([&] {
        drop(second);
        return m_state.DetailSlot[0] == first && m_state.DetailSlot[2] == storedSize;
    }));
    EXPECT_EQ(testsupport::readFile(profilePath()), before);
}

// The key names of each section, in file order.
std::map<std::string, std::vector<std::string>> keysBySection(const std::string& path)
{
    // Walks n bytes of strings that each end in a NUL. For a, NUL, b, c, NUL with n = 5 it takes a
    // at 0, bc at 2, and stops at 5; n = 0 gives no strings.
    const auto split = [](const std::string& buffer, DWORD n) {
        std::vector<std::string> out;
        for (std::size_t pos = 0; pos < n;) {
            const std::size_t end = buffer.find('\0', pos);
            out.push_back(buffer.substr(pos, end - pos));
            pos = end + 1;
        }
        return out;
    };
    std::string names(1 << 20, '\0');
    std::map<std::string, std::vector<std::string>> sections;
    for (const auto& name : split(names, GetPrivateProfileSectionNamesA(names.data(), 1 << 20,
                                                                       path.c_str()))) {
        std::string lines(1 << 16, '\0');
        for (const auto& line : split(lines, GetPrivateProfileSectionA(name.c_str(), lines.data(),
                                                                       1 << 16, path.c_str())))
            sections[name].push_back(line.substr(0, line.find('=')));
    }
    return sections;
}

TEST_F(DropBatchTest, KilledDuringDropsLeavesEachRecordWholeOrAbsent)
{
    // 300 finished records, 40,880 bytes in all, stand before the drops and are compared byte for
    // byte after each kill.
    std::string start;
    for (int r = 0; r < 300; ++r)
        start += "[old" + std::to_string(r) + ".txt]\r\nName=old" + std::to_string(r) +
                 ".txt\r\nDoc=" + std::string(100, 'm') + "\r\n";
    testsupport::writeFile(profilePath(), start);
    const std::vector<std::string> kKeys = {"Pass", "Name", "Size", "Date", "Type", "Ver", "Sei", "Doc"};
    std::mt19937 random(11);
    int records = 0;
    for (int round = 0; round < 15; ++round) {
        // The child's loop has no exit: only the signal ends it, so it does not go on into the
        // checks below or the fixture's teardown.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // New files, dropped one after the other: eight writes each.
            for (int i = 0;; ++i)
                drop(file("r" + std::to_string(round) + "/new" + std::to_string(i) + ".txt", 10));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
        ::kill(pid, SIGKILL);
        int status = 0;
        // Once the child is reaped nothing writes the profile any more, so the reads below see one
        // settled file.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);

        const auto sections = keysBySection(profilePath().string());
        for (const auto& [name, keys] : sections) {
            if (name.starts_with("old"))
                EXPECT_EQ(keys, (std::vector<std::string>{"Name", "Doc"})) << name;
            else
                EXPECT_EQ(keys, kKeys) << "round " << round << ", " << name;
        }
        // Sections are named by file name without the folder, so new0.txt from two rounds is one
        // record; the last round's figure covers them all.
        records = static_cast<int>(sections.size()) - 300;
        EXPECT_EQ(testsupport::readFile(profilePath()).substr(0, start.size()), start);
    }
    // The drops got through some records before the kills.
    EXPECT_GT(records, 0);
}

} // namespace
