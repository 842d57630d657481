/*
 * Hands handleDrop real files in a temporary executable folder and checks the three places where a
 * drop leaves its mark: the details state, the name table and the profile. Stored values are
 * compared as GetIniString reads them and, where order or full length matters, as raw bytes of the
 * file. State, table and profile carry over from one drop to the next within a test, so a repeated
 * drop meets the record of the first.
 */
#include "catalogue/Drop.h"

#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"
#include "profile/IniFunctions.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using catalogue::DetailsState;
using catalogue::DropData;
using catalogue::handleDrop;
using catalogue::NameTable;
using profile::GetIniString;
using profile::SetIniString;

constexpr std::u16string_view kDots = u"・・・・・・・・";

class DropTest : public ::testing::Test {
protected:

    // A second call with the same relative path rewrites the file with the new size, which is how
    // a test makes a file grow.
    std::u16string file(const std::string& relative, std::size_t bytes = 10)
    {
        const auto path = m_dir / "files" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return platform::fromUtf8(path.string());
    }

    void drop(std::u16string path) { handleDrop(DropData{true, {std::move(path)}}, m_state, *m_table); }

    std::filesystem::path profilePath() const { return m_dir / "Nuvik.ini"; }

    std::string profileBytes() const { return testsupport::readFile(profilePath()); }

    // Identity and contents: an atomic rewrite changes the inode.
    std::pair<ino_t, std::string> profileSnapshot() const
    {
        struct stat st {};
        ::stat(profilePath().c_str(), &st);
        return {st.st_ino, profileBytes()};
    }

    testsupport::ExecutableFolder m_exe{"nuvik-drop"};
    // Bound to m_exe's path, so it has to be declared after m_exe: members are initialised in
    // order of declaration.
    const std::filesystem::path& m_dir = m_exe.path();
    DetailsState m_state;
    std::unique_ptr<NameTable> m_table = std::make_unique<NameTable>();
};

TEST_F(DropTest, FirstDropCreatesRecordInKeyOrderAndTakesLowestFreeSlot)
{
    (*m_table)[0] = u"a.txt";
    (*m_table)[2] = u"c.txt";
    const auto path = file("report.txt", 1536);
    m_state.setMemoFromProgram(u"previous memo");
    drop(path);

    // Slots 0 and 2 are taken, so 1 is the lowest free one; slot 3 staying empty shows that the
    // name goes in once.
    EXPECT_EQ((*m_table)[1], u"report.txt");
    EXPECT_EQ((*m_table)[3], u"");
    const auto& slot = m_state.DetailSlot;
    EXPECT_EQ(slot[0], path);
    EXPECT_EQ(slot[1], u"report.txt");
    // 1536 / 1024 is 1.5, shown as 2KB, while the two larger units come to 0.
    EXPECT_EQ(slot[2], u"1536B / 2KB / 0MB / 0GB");
    EXPECT_EQ(slot[4], u"\t\tアーカイブ ");
    EXPECT_EQ(slot[5], kDots);
    EXPECT_EQ(slot[6], kDots);
    EXPECT_EQ(m_state.memo, u"");
    EXPECT_TRUE(m_state.detailsPanelVisible);
    EXPECT_FALSE(m_state.listPanelVisible);
    EXPECT_TRUE(m_state.deleteButtonVisible);

    // The eight keys, in the order of writing, each reading back as shown.
    const auto bytes = profileBytes();
    std::size_t at = bytes.find("[report.txt]\r\n");
    ASSERT_NE(at, std::string::npos) << bytes;
    for (const char* key : {"Pass=", "Name=", "Size=", "Date=", "Type=", "Ver=", "Sei=", "Doc="}) {
        const auto next = bytes.find(std::string("\r\n") + key, at);
        ASSERT_NE(next, std::string::npos) << key << " after offset " << at << " in\n" << bytes;
        // Steps past the line break to the key itself, so the next search starts behind this key
        // and a key written earlier than its turn is not found.
        at = next + 2;
    }
    const struct {
        const char16_t* key;
        std::u16string expected;
    } kStored[] = {
        {u"Pass", slot[0]}, {u"Name", slot[1]}, {u"Size", slot[2]}, {u"Date", slot[3]},
        {u"Type", slot[4]}, {u"Ver", slot[5]},  {u"Sei", slot[6]},  {u"Doc", u""},
    };
    for (const auto& c : kStored) {
        SCOPED_TRACE(platform::toUtf8(c.key));
        EXPECT_EQ(GetIniString(u"report.txt", c.key, u"missing"), c.expected);
    }
}

TEST_F(DropTest, UnchangedFileDroppedAgainWritesNothingAndShowsMemo)
{
    const auto path = file("same.txt");
    drop(path);
    ASSERT_TRUE(SetIniString(u"same.txt", u"Doc", u"kept memo"));
    const auto before = profileSnapshot();
    // Emptied, so what the slots and memo show below can come only from the second drop.
    m_state = DetailsState{};
    drop(path);

    EXPECT_EQ(profileSnapshot(), before);
    EXPECT_EQ(m_state.DetailSlot[1], u"same.txt");
    EXPECT_EQ(m_state.memo, u"kept memo");
    EXPECT_EQ(m_state.memoSource, catalogue::MemoSource::Program);
    EXPECT_EQ((*m_table)[0], u"same.txt");
    EXPECT_EQ((*m_table)[1], u"");
}

TEST_F(DropTest, LaterDropsReconcileChangedValuesKeepNameAndMemo)
{
    drop(file("one/Notes.txt", 10));
    ASSERT_TRUE(SetIniString(u"Notes.txt", u"Doc", u"memo of notes"));

    // The cases share one record and run in this order, each finding the values the one before it
    // left. Section names match without regard to case, so NOTES.TXT lands in the Notes.txt
    // record, whose Name keeps the spelling of the first drop.
    const struct {
        const char* name;
        std::string relative;
        std::size_t bytes;
    } kCases[] = {
        {"file grew", "one/Notes.txt", 5000},
        {"same name in another folder", "two/Notes.txt", 20},
        {"name differs only in case", "three/NOTES.TXT", 30},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto path = file(c.relative, c.bytes);
        drop(path);
        EXPECT_EQ(m_state.DetailSlot[0], path);
        // Equal only while the path takes no more than the 127 bytes that GetIniString returns.
        EXPECT_EQ(GetIniString(u"Notes.txt", u"Pass", u""), path);
        EXPECT_EQ(GetIniString(u"notes.txt", u"Size", u""), m_state.DetailSlot[2]);
        // rfind from position 0 tries that position alone, so this asks whether the size starts
        // with, for example, 5000B.
        EXPECT_EQ(m_state.DetailSlot[2].rfind(platform::fromUtf8(std::to_string(c.bytes) + "B / "), 0), 0u);
        EXPECT_EQ(m_state.DetailSlot[1], u"Notes.txt");
        EXPECT_EQ(GetIniString(u"Notes.txt", u"Name", u""), u"Notes.txt");
        EXPECT_EQ(m_state.memo, u"memo of notes");
        EXPECT_EQ((*m_table)[1], u"");
    }
}

TEST_F(DropTest, DropWithoutFilesTouchesNeitherProfileNorTable)
{
    m_state.DetailSlot[0] = u"shown before";
    m_state.setMemoFromProgram(u"memo before");
    // Files are taken only when the flag is set and the list is not empty; the third case has a
    // file but no flag. The panels change and the memo is emptied all the same.
    for (const auto& data : {DropData{false, {}}, DropData{true, {}}, DropData{false, {file("x.txt")}}}) {
        handleDrop(data, m_state, *m_table);
        EXPECT_EQ(m_state.DetailSlot[0], u"shown before");
        EXPECT_EQ(m_state.memo, u"");
        EXPECT_TRUE(m_state.detailsPanelVisible);
        EXPECT_TRUE(m_state.deleteButtonVisible);
        EXPECT_FALSE(m_state.listPanelVisible);
    }
    EXPECT_FALSE(std::filesystem::exists(profilePath()));
    EXPECT_EQ((*m_table)[0], u"");
}

TEST_F(DropTest, SeveralFilesRecordTheFirstOnly)
{
    handleDrop(DropData{true, {file("first.txt"), file("second.txt")}}, m_state, *m_table);
    EXPECT_EQ(m_state.DetailSlot[1], u"first.txt");
    EXPECT_EQ(GetIniString(u"second.txt", u"Name", u"Null"), u"Null");
    EXPECT_EQ((*m_table)[1], u"");
}

TEST_F(DropTest, PathEndingInSeparatorStoresNothing)
{
    std::filesystem::create_directories(m_dir / "files");
    // Nothing follows the last separator, so the name is empty and there is no section to store
    // under; the path and type are still shown.
    const auto folder = platform::fromUtf8((m_dir / "files").string()) + u"/";
    drop(folder);
    EXPECT_EQ(m_state.DetailSlot[0], folder);
    EXPECT_EQ(m_state.DetailSlot[1], u"");
    EXPECT_EQ(m_state.DetailSlot[4], u"フォルダ");
    EXPECT_FALSE(std::filesystem::exists(profilePath()));
    EXPECT_EQ((*m_table)[0], u"");
}

TEST_F(DropTest, FullTableStillCreatesRecord)
{
    for (std::size_t i = 0; i < m_table->size(); ++i) {
        (*m_table)[i] = u"n" + platform::fromUtf8(std::to_string(i));
    }
    const auto before = *m_table;
    drop(file("extra.txt"));
    EXPECT_EQ(*m_table, before);
    // The record goes to the profile even when no slot is free to list it.
    EXPECT_EQ(GetIniString(u"extra.txt", u"Name", u""), u"extra.txt");
}

TEST_F(DropTest, NameHeldWithoutSectionIsAddedAgain)
{
    (*m_table)[0] = u"dup.txt";
    drop(file("dup.txt"));
    // Slot 0 lists the name, but with no section in the profile the drop makes a new record and
    // takes slot 1. Where a section exists, as in MemoWithoutNameSurvivesRecreation, a listed name
    // is not added again.
    EXPECT_EQ((*m_table)[1], u"dup.txt");
}

TEST_F(DropTest, FileNamedNullIsFoundOnItsSecondDrop)
{
    // A lookup of Name with the default Null would give the same answer for this record as for a
    // missing one; the second drop has to tell them apart.
    const auto path = file("Null");
    drop(path);
    ASSERT_EQ((*m_table)[0], u"Null");
    ASSERT_TRUE(SetIniString(u"Null", u"Doc", u"memo of Null"));
    drop(path);
    EXPECT_EQ(m_state.memo, u"memo of Null");
    EXPECT_EQ(GetIniString(u"Null", u"Doc", u""), u"memo of Null");
    EXPECT_EQ((*m_table)[1], u"");
}

TEST_F(DropTest, MemoWithoutNameSurvivesRecreation)
{
    ASSERT_TRUE(SetIniString(u"orphan.txt", u"Doc", u"orphaned memo"));
    (*m_table)[4] = u"orphan.txt";
    drop(file("orphan.txt"));
    EXPECT_EQ(GetIniString(u"orphan.txt", u"Doc", u""), u"orphaned memo");
    EXPECT_EQ(GetIniString(u"orphan.txt", u"Name", u""), u"orphan.txt");
    EXPECT_EQ(m_state.memo, u"orphaned memo");
    EXPECT_EQ((*m_table)[0], u"");

    // Not yet in the table: added once.
    ASSERT_TRUE(SetIniString(u"lost.txt", u"Doc", u"lost memo"));
    drop(file("lost.txt"));
    EXPECT_EQ((*m_table)[0], u"lost.txt");
    EXPECT_EQ(GetIniString(u"lost.txt", u"Doc", u""), u"lost memo");
}

TEST_F(DropTest, ValuesPastReadLimitShowCutAndStayWholeInProfile)
{
    const std::string longFolder(140, 'd');
    const auto path = file(longFolder + "/long.txt");
    drop(path);
    // The first drop shows the path it was given; the second shows what GetIniString reads back,
    // cut to 127 bytes.
    EXPECT_EQ(m_state.DetailSlot[0], path);

    const std::u16string memo(100, u'メ');  // 200 bytes in code page 932
    ASSERT_TRUE(SetIniString(u"long.txt", u"Doc", memo));
    drop(path);
    EXPECT_EQ(m_state.DetailSlot[0], path.substr(0, 127));
    // 127 bytes hold 63 two-byte characters, 126 bytes, and half of the 64th, which is dropped.
    EXPECT_EQ(m_state.memo, memo.substr(0, 63));
    // The whole path and memo stay in the profile.
    const auto bytes = profileBytes();
    EXPECT_NE(bytes.find("Pass=" + platform::toUtf8(path) + "\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Doc=" + platform::toCp932(memo) + "\r\n"), std::string::npos);
}

TEST_F(DropTest, NamesOnlyLinuxAllowsNeverCorruptProfile)
{
    drop(file("plain.txt"));
    const struct {
        const char* name;
        std::string fileName;
        bool storable;
    } kCases[] = {
        {"double quote", "say \"hi\".txt", true},
        {"leading quote", "\"quoted\"", true},
        {"backslash", "back\\slash.txt", true},
        {"brackets and equals", "[a]=b;c.txt", true},
        {"newline", "two\nlines.txt", false},
        {"carriage return", "cr\rname.txt", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto before = profileBytes();
        const auto path = file(c.fileName);
        drop(path);
        const auto section = platform::fromUtf8(c.fileName);
        EXPECT_EQ(m_state.DetailSlot[1], section);
        // A name the profile refuses is not listed either, however often
        // its file is dropped, and its memo takes no input.
        drop(path);
        EXPECT_EQ(m_state.recordStorable, c.storable);
        EXPECT_EQ(std::ranges::count(*m_table, section), c.storable ? 1 : 0);
        // A line break in the section name would split its line in the profile, so those two names
        // are refused, while quotes, backslashes and brackets are stored.
        if (c.storable) {
            EXPECT_EQ(GetIniString(section, u"Name", u""), section);
            EXPECT_EQ(GetIniString(section, u"Pass", u""), path.substr(0, 127));
        } else {
            EXPECT_EQ(profileBytes(), before);
        }
        // Read after each case, so a record damaged by an odd name is tied to that name.
        EXPECT_EQ(GetIniString(u"plain.txt", u"Name", u""), u"plain.txt");
    }
}

} // namespace
