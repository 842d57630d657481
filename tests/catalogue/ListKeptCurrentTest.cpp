// The list file follows every lasting change of NameList (a drop that adds a
// name, "DEL" that clears names, the end of a sort that moved names), so a
// run that ends without its shut-down loses no name; a drop of a file whose
// record the table does not list adds its name again.
#include "catalogue/Commands.h"
#include "catalogue/Drop.h"
#include "catalogue/ListFile.h"
#include "catalogue/NameList.h"
#include "platform/Utf8.h"
#include "profile/IniFunctions.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using catalogue::NameList;

TEST(HoldsName, ComparesNamesAsTheFilesHoldThem)
{
    const struct {
        const char* name;
        std::u16string held;
        std::u16string dropped;
        bool holds;
    } kCases[] = {
        {"same name", u"a.txt", u"a.txt", true},
        {"letters differ in case", u"FOO.TXT", u"foo.txt", true},
        {"other name", u"a.txt", u"b.txt", false},
        {"longer name", u"a.txt", u"a.txt2", false},
        {"Hangul held as converted", u"??.txt", u"한국.txt", true},
        {"emoji and accent held as converted", u"??.txt", u"😀é.txt", true},
        {"converted name dropped", u"한국.txt", u"??.txt", true},
        {"Japanese name", u"日本.txt", u"日本.txt", true},
        {"Japanese names that differ last", u"日本語.txt", u"日本人.txt", false},
        {"lone surrogate held as converted", u"a?.txt", u"a\xD800.txt", true},
        {"surrogate pair is one character", u"??.txt", u"\xD83D\xDE00.txt", false},
        // 0x83 0x41 and 0x83 0x61: trail bytes "A" and "a" of two characters.
        {"double-byte characters are not folded", u"ア.txt", u"ヂ.txt", false},
        {"full-width letters are not folded", u"ａ.txt", u"Ａ.txt", false},
        {"empty name", u"", u"", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto table = std::make_unique<catalogue::NameTable>();
        (*table)[7] = c.held;
        EXPECT_EQ(catalogue::holdsName(*table, c.dropped), c.holds);
    }
}

class ListKeptCurrent : public ::testing::Test {
protected:
    void SetUp() override { NameList.fill({}); }
    void TearDown() override { NameList.fill({}); }

    std::filesystem::path listPath() const { return m_exe.path() / "Nuvik.dat"; }
    std::string listBytes() const { return testsupport::readFile(listPath()); }

    std::u16string file(const std::string& name)
    {
        const auto path = m_exe.path() / name;
        testsupport::writeFile(path, "12345");
        return platform::fromUtf8(path.string());
    }

    void drop(const std::string& name)
    {
        catalogue::handleDrop(catalogue::DropData{true, {file(name)}}, m_state, NameList);
    }

    testsupport::ExecutableFolder m_exe{"nuvik-listcurrent"};
    catalogue::DetailsState m_state;
};

TEST_F(ListKeptCurrent, DropOfANewFileSavesItsName)
{
    testsupport::writeFile(listPath(), "\"b.txt\"\r\n");
    ASSERT_TRUE(catalogue::LoadNameList());
    drop("c.txt");
    EXPECT_EQ(listBytes(), "\"b.txt\"\r\n\"c.txt\"\r\n");
}

TEST_F(ListKeptCurrent, RecordWhoseNameTheTableLostIsListedAgainOnce)
{
    const struct {
        const char* name;
        std::string file;       // the list file at start
        std::string record;     // the section present in the profile
        std::string dropped;    // the file dropped, twice
        std::string afterwards; // the list file after both drops
    } kCases[] = {
        {"lost name comes back", "", "a.txt", "a.txt", "\"a.txt\"\r\n"},
        {"name held in other case is not added", "\"A.TXT\"\r\n", "a.txt", "a.txt", "\"A.TXT\"\r\n"},
        {"converted name is not added again", "\"??.txt\"\r\n", "??.txt", "한국.txt", "\"??.txt\"\r\n"},
        {"converted name lost comes back converted", "", "??.txt", "한국.txt", "\"??.txt\"\r\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        NameList.fill({});
        testsupport::writeFile(listPath(), c.file);
        ASSERT_TRUE(catalogue::LoadNameList());
        ASSERT_TRUE(profile::SetIniString(platform::fromUtf8(c.record), u"Name", platform::fromUtf8(c.record)));
        drop(c.dropped);
        drop(c.dropped);
        EXPECT_EQ(listBytes(), c.afterwards);
        std::filesystem::remove(m_exe.path() / "Nuvik.ini");
    }
}

TEST_F(ListKeptCurrent, ConvertedNameReadsBackAndOpensItsRecord)
{
    drop("한국.txt");
    EXPECT_EQ(listBytes(), "\"??.txt\"\r\n");
    NameList.fill({});
    ASSERT_TRUE(catalogue::LoadNameList());
    ASSERT_EQ(NameList[0], u"??.txt");
    catalogue::showRecord(NameList[0], m_state);
    EXPECT_EQ(m_state.DetailSlot[1], u"??.txt");
    EXPECT_EQ(m_state.DetailSlot[2], u"5B / 0KB / 0MB / 0GB");
}

TEST_F(ListKeptCurrent, DeleteSavesTheClearedTable)
{
    testsupport::writeFile(listPath(), "\"a.txt\"\r\n\"b.txt\"\r\n\"a.txt\"\r\n");
    ASSERT_TRUE(catalogue::LoadNameList());
    m_state.DetailSlot[1] = u"a.txt";
    m_state.recordName = u"a.txt";
    catalogue::deleteCommand(NameList, m_state);
    EXPECT_EQ(listBytes(), "\"b.txt\"\r\n");
}

TEST_F(ListKeptCurrent, SortThatMovesNamesSavesTheSortedOrder)
{
    testsupport::writeFile(listPath(), "\"b.txt\"\r\n\"a.txt\"\r\n");
    ASSERT_TRUE(catalogue::LoadNameList());
    catalogue::listCommand(NameList, m_state, [] {});
    EXPECT_EQ(listBytes(), "\"a.txt\"\r\n\"b.txt\"\r\n");

    // In order already: nothing moves and the file stays as it is.
    struct stat before {};
    ASSERT_EQ(::stat(listPath().c_str(), &before), 0);
    catalogue::listCommand(NameList, m_state, [] {});
    struct stat after {};
    ASSERT_EQ(::stat(listPath().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

} // namespace
