/*
 * Creates real files, folders and links in a temporary folder and asks for their length, time and
 * attributes. Each test gets a fresh folder, and the helpers return the full path of what they
 * create, so a case table can make its files while it is being initialised. A path that leads to
 * nothing must give an empty optional instead of a number.
 */
#include "platform/FileQuery.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

class FileQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "nuvik-query-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, so it needs a modifiable buffer;
        // the result is kept only after it succeeded.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        // Read-only folders must be writable again for their entries to be removed.
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(m_folder, ignored)) {
            // Links are left out because permissions() would follow them and change a target that
            // may lie outside the test folder.
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add,
                                ignored);
            }
        }
        fs::remove_all(m_folder);
    }

    std::string path(const std::string& name) const { return (m_folder / name).string(); }

    std::string file(const std::string& name, std::size_t length = 0) const
    {
        // The temporary stream is closed at the end of this statement, so the file has its full
        // length before the path is returned.
        std::ofstream(path(name), std::ios::binary) << std::string(length, 'x');
        return path(name);
    }

    std::string folder(const std::string& name) const
    {
        fs::create_directory(path(name));
        return path(name);
    }

private:
    fs::path m_folder;
};

TEST_F(FileQueryTest, LengthIsTheByteCount)
{
    const struct {
        const char* name;
        std::size_t length;
    } kCases[] = {
        {"empty", 0},
        {"one byte", 1},
        {"beyond a page", 4097},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::fileLength(file(c.name, c.length)), static_cast<std::int64_t>(c.length));
    }
    // Only the presence of a length is checked, since a folder's size depends on the file system.
    EXPECT_TRUE(platform::fileLength(folder("folder")).has_value());
    EXPECT_EQ(platform::fileLength(path("missing")), std::nullopt);
}

TEST_F(FileQueryTest, ModifiedTimeIsTheLastWrite)
{
    const std::string name = file("dated.txt", 3);
    // 2001-07-01 19:05:03 UTC for the write, a different time for the access.
    const timespec times[2] = {{1000000000, 0}, {994014303, 0}};
    // utimensat takes the access time first and the write time second; a query that mixed them up
    // would give 1000000000.
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
    EXPECT_EQ(platform::fileModifiedTime(name), std::time_t{994014303});
    EXPECT_EQ(platform::fileModifiedTime(path("missing")), std::nullopt);
}

TEST_F(FileQueryTest, AttributesFollowKindWritabilityAndName)
{
    // Made before the table, because one of its entries creates a file inside this folder.
    folder(".hidden-folder");
    // Root may write any file, so for root nothing is read-only.
    const std::uint32_t readOnly = ::geteuid() == 0 ? 0 : 1;
    // The values are sums: 32 for a file or 16 for a folder, plus 2 for a name starting with a
    // dot, so a hidden file has 34. Only the last name counts, with a trailing slash ignored:
    // ".hidden-folder/inside.txt" stays at 32.
    const struct {
        const char* name;
        std::string path;
        std::optional<std::uint32_t> expected;
    } kCases[] = {
        {"file", file("plain.txt"), 32},
        {"folder", folder("plain-folder"), 16},
        {"hidden file", file(".profile"), 34},
        {"hidden folder", path(".hidden-folder"), 18},
        {"hidden folder with a trailing slash", path(".hidden-folder") + "/", 18},
        {"file inside a hidden folder", file(".hidden-folder/inside.txt"), 32},
        {"dot inside the name", file("name.with.dots"), 32},
        {"missing", path("missing"), std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::fileAttributes(c.path), c.expected);
    }

    const std::string lockedFile = file("locked.txt");
    const std::string lockedFolder = folder(".locked-folder");
    // The modes are set once both entries exist, as they take away the right to write to them.
    ASSERT_EQ(::chmod(lockedFile.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(lockedFolder.c_str(), 0555), 0);
    EXPECT_EQ(platform::fileAttributes(lockedFile), 32 + readOnly);
    EXPECT_EQ(platform::fileAttributes(lockedFolder), 16 + 2 + readOnly);
}

TEST_F(FileQueryTest, ADanglingLinkCannotBeQueried)
{
    // symlink does not need its target to exist. The queries follow the link, so they answer for
    // the missing target and not for the link itself.
    ASSERT_EQ(::symlink(path("nowhere").c_str(), path("link").c_str()), 0);
    EXPECT_EQ(platform::fileLength(path("link")), std::nullopt);
    EXPECT_EQ(platform::fileAttributes(path("link")), std::nullopt);
}

} // namespace
