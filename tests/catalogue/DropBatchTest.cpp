#include "catalogue/Drop.h"

#include "platform/Utf8.h"
#include "profile/IniFunctions.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
    EXPECT_TRUE(testsupport::runAsOrdinaryUser([&] {
        drop(second);
        return m_state.DetailSlot[0] == first && m_state.DetailSlot[2] == storedSize;
    }));
    EXPECT_EQ(testsupport::readFile(profilePath()), before);
}

} // namespace
