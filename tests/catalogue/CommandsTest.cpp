/*
 * Runs the list, delete, show, memo and drop commands against a profile in the fixture's own
 * folder. Tests usually store records through the profile functions, set up or show a state, run a
 * command and then compare three things: the state's fields, the table's slots and the profile.
 * Single keys are read back with a telltale default such as "gone", which appears only when the
 * key is missing. Whole-file comparison is used where a command must leave the profile alone.
 */
#include "catalogue/Commands.h"

#include "catalogue/Drop.h"
#include "catalogue/FileRecord.h"
#include "platform/Cp932.h"
#include "platform/Utf8.h"
#include "profile/IniFunctions.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using catalogue::DetailsState;
using catalogue::NameTable;
using profile::GetIniString;
using profile::SetIniString;

// Each test gets a new fixture object, so the table and the state start fresh and nothing carries
// over from one test to the next.
class Commands : public ::testing::Test {
protected:
    // The raw bytes show any rewrite of the file, and also long values that GetIniString would cut
    // to 127 bytes.
    std::string profileBytes() const { return testsupport::readFile(m_exe.path() / "Nuvik.ini"); }

    // A record as a drop of that file name leaves it.
    void storeRecord(const std::u16string& name, const std::u16string& memo)
    {
        // "Doc" receives the memo, "Name" the name itself, and other keys a text that tells them
        // apart, such as "Pass of shown.txt". A failed ASSERT_TRUE leaves only this helper, not
        // the calling test.
        for (const auto& [key, slot] : catalogue::kRecordKeys) {
            const std::u16string value = key == u"Doc" ? memo : std::u16string{key} + u" of " + name;
            ASSERT_TRUE(SetIniString(name, std::u16string{key}, key == u"Name" ? name : value));
        }
    }

    testsupport::ExecutableFolder m_exe{"nuvik-commands"};
    std::unique_ptr<NameTable> m_table = std::make_unique<NameTable>();
    DetailsState m_state;
};

TEST_F(Commands, ListSortsTheTableAndReturnsItsNamesInSlotOrder)
{
    const struct {
        const char* name;
        std::vector<std::pair<std::size_t, std::u16string>> slots;
        std::vector<std::u16string> expected;
    } kCases[] = {
        {"all slots free", {}, {}},
        {"two names", {{0, u"b"}, {1, u"a"}}, {u"a", u"b"}},
        {"a name held twice gives two entries", {{7, u"x"}, {3, u"x"}, {5, u"B"}}, {u"B", u"x", u"x"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The cases share one table, so the names of the previous case have to go first.
        m_table->fill({});
        for (const auto& [slot, text] : c.slots) {
            (*m_table)[slot] = text;
        }
        // Both flags start true so that the checks for false below prove the command cleared them.
        m_state.detailsPanelVisible = m_state.deleteButtonVisible = true;
        int yields = 0;
        EXPECT_EQ(catalogue::listCommand(*m_table, m_state, [&] { ++yields; }), c.expected);
        EXPECT_FALSE(m_state.detailsPanelVisible);
        EXPECT_TRUE(m_state.listPanelVisible);
        EXPECT_FALSE(m_state.deleteButtonVisible);
        // The names end up in the last slots, in order; a second LIST moves nothing.
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ((*m_table)[m_table->size() - c.expected.size() + i], c.expected[i]);
        }
        // The first run may call the callback any number of times; only the second, on a table
        // already in order, is required not to call it.
        yields = 0;
        EXPECT_EQ(catalogue::listCommand(*m_table, m_state, [&] { ++yields; }), c.expected);
        EXPECT_EQ(yields, 0);
    }
}

// Slots are compared with regard to case: "foo.txt" goes from slots 3 and 40, while "FOO.TXT" in
// slot 41 stays.
TEST_F(Commands, DeleteRemovesTheSectionAndEverySlotOfTheName)
{
    storeRecord(u"foo.txt", u"memo");
    storeRecord(u"keep.txt", u"other memo");
    (*m_table)[3] = u"foo.txt";
    (*m_table)[40] = u"foo.txt";
    (*m_table)[41] = u"FOO.TXT";
    (*m_table)[42] = u"keep.txt";
    // Sets by hand what showing the record would leave, so the test depends on the delete command
    // alone.
    m_state.DetailSlot[1] = m_state.recordName = u"foo.txt";
    m_state.setMemoFromProgram(u"memo");
    m_state.detailsPanelVisible = m_state.deleteButtonVisible = true;
    catalogue::deleteCommand(*m_table, m_state);

    EXPECT_EQ(GetIniString(u"foo.txt", u"Name", u"gone"), u"gone");
    EXPECT_EQ(GetIniString(u"keep.txt", u"Doc", u""), u"other memo");
    EXPECT_EQ((*m_table)[3], u"");
    EXPECT_EQ((*m_table)[40], u"");
    EXPECT_EQ((*m_table)[41], u"FOO.TXT");
    EXPECT_EQ((*m_table)[42], u"keep.txt");
    EXPECT_FALSE(m_state.detailsPanelVisible);
    EXPECT_FALSE(m_state.deleteButtonVisible);
    EXPECT_FALSE(m_state.listPanelVisible);
    // Deleting hides the panel but leaves its texts in the state.
    EXPECT_EQ(m_state.DetailSlot[1], u"foo.txt");
    EXPECT_EQ(m_state.memo, u"memo");
}

// Unlike table slots, the section is found whatever its case: the state says "foo.txt", the
// profile "FOO.TXT".
TEST_F(Commands, DeleteMatchesTheSectionWithoutRegardToCase)
{
    storeRecord(u"FOO.TXT", u"memo");
    m_state.DetailSlot[1] = m_state.recordName = u"foo.txt";
    catalogue::deleteCommand(*m_table, m_state);
    EXPECT_EQ(GetIniString(u"FOO.TXT", u"Name", u"gone"), u"gone");
}

TEST_F(Commands, DeleteOfAGoneOrEmptyNameLeavesTheProfile)
{
    storeRecord(u"keep.txt", u"memo");
    const auto before = profileBytes();
    (*m_table)[0] = u"gone.txt";
    (*m_table)[1] = u"keep.txt";
    // "gone.txt" has a table slot but no section, so its slot is emptied while the file stays the
    // same. The empty name must touch neither the file nor the slot of "keep.txt".
    for (const std::u16string name : {u"gone.txt", u""}) {
        m_state.DetailSlot[1] = m_state.recordName = name;
        // Set again on each pass, since the previous delete cleared both flags.
        m_state.detailsPanelVisible = m_state.deleteButtonVisible = true;
        catalogue::deleteCommand(*m_table, m_state);
        EXPECT_EQ(profileBytes(), before);
        EXPECT_FALSE(m_state.detailsPanelVisible);
        EXPECT_FALSE(m_state.deleteButtonVisible);
    }
    EXPECT_EQ((*m_table)[0], u"");
    EXPECT_EQ((*m_table)[1], u"keep.txt");
}

TEST_F(Commands, ShowRecordFillsSlotsAndMemoAndWritesNothing)
{
    storeRecord(u"shown.txt", u"its memo");
    const auto before = profileBytes();
    catalogue::showRecord(u"shown.txt", m_state);
    EXPECT_EQ(m_state.DetailSlot[0], u"Pass of shown.txt");
    EXPECT_EQ(m_state.DetailSlot[1], u"shown.txt");
    EXPECT_EQ(m_state.DetailSlot[6], u"Sei of shown.txt");
    EXPECT_EQ(m_state.memo, u"its memo");
    // Text filled in by the command is marked as the program's, which keeps it apart from text the
    // user typed.
    EXPECT_EQ(m_state.memoSource, catalogue::MemoSource::Program);
    EXPECT_TRUE(m_state.detailsPanelVisible);
    EXPECT_FALSE(m_state.listPanelVisible);
    EXPECT_TRUE(m_state.deleteButtonVisible);
    EXPECT_EQ(profileBytes(), before);

    // The state still holds the first record on purpose: showing a missing one has to clear every
    // slot and the memo, not keep old texts.
    catalogue::showRecord(u"missing.txt", m_state);
    for (const auto& slot : m_state.DetailSlot) {
        EXPECT_EQ(slot, u"");
    }
    EXPECT_EQ(m_state.memo, u"");
    EXPECT_EQ(profileBytes(), before);
}

// Reading a record must not create the profile as a side effect.
TEST_F(Commands, MissingRecordWritesNoProfile)
{
    catalogue::showRecord(u"missing.txt", m_state);
    EXPECT_FALSE(std::filesystem::exists(m_exe.path() / "Nuvik.ini"));
}

TEST_F(Commands, EachUserEditWritesItsTextAndAnEmptyMemoNothing)
{
    storeRecord(u"m.txt", u"");
    catalogue::showRecord(u"m.txt", m_state);
    // The edits run in order on one record, so the rows depend on each other: an emptied memo
    // writes nothing, and the stored text stays that of the row before, "a" and later "xyz".
    const struct {
        const char* name;
        std::u16string text;
        std::u16string stored;
    } kEdits[] = {
        {"first letter", u"a", u"a"},
        {"second letter", u"ab", u"ab"},
        {"third letter", u"abc", u"abc"},
        {"deleting one", u"ab", u"ab"},
        {"deleting two", u"a", u"a"},
        {"emptied: nothing written", u"", u"a"},
        {"typed again", u"xyz", u"xyz"},
        {"all deleted at once", u"", u"xyz"},
    };
    for (const auto& e : kEdits) {
        SCOPED_TRACE(e.name);
        catalogue::memoEdited(e.text, m_state);
        // An edit to empty text still counts as the user's, although nothing is stored.
        EXPECT_EQ(m_state.memoSource, catalogue::MemoSource::User);
        EXPECT_EQ(GetIniString(u"m.txt", u"Doc", u"none"), e.stored);
    }
}

TEST_F(Commands, LongMemoStaysWholeUntilTheUserEditsIt)
{
    const std::u16string memo(100, u'メ');  // 200 bytes in code page 932
    storeRecord(u"long.txt", memo);
    catalogue::showRecord(u"long.txt", m_state);
    // The read stops at 127 bytes: 63 characters take 126, and the split half of the next one is
    // dropped.
    EXPECT_EQ(m_state.memo, memo.substr(0, 63));
    // Showing the cut memo must not write it back. The line end in the search proves that the full
    // 200 bytes are still the whole value.
    EXPECT_NE(profileBytes().find("Doc=" + platform::toCp932(memo) + "\r\n"), std::string::npos);

    // The edit starts from the cut text, so the stored memo is now 63 characters and "!", exactly
    // 127 bytes, and reads back whole.
    catalogue::memoEdited(m_state.memo + u"!", m_state);
    EXPECT_EQ(GetIniString(u"long.txt", u"Doc", u""), memo.substr(0, 63) + u"!");
}

TEST_F(Commands, MemoWithNoRecordShownWritesNothing)
{
    // No record was shown before, so the typed text has no section to go to and no file may
    // appear.
    catalogue::memoEdited(u"typed", m_state);
    EXPECT_FALSE(std::filesystem::exists(m_exe.path() / "Nuvik.ini"));
}

// A file name longer than the read limit shows cut in slot 1 once its record
// exists; the memo and "DEL" still reach the whole record.
TEST_F(Commands, NameLongerThanReadLimitKeepsItsRecordReachable)
{
    // In UTF-8 the name takes 195 bytes, which still fits the 255-byte limit that common file
    // systems set for a name.
    const std::u16string name(65, u'漢');  // 130 bytes in code page 932
    const auto path = m_exe.path() / "files" / platform::toUtf8(name);
    std::filesystem::create_directories(path.parent_path());
    testsupport::writeFile(path, "x");
    const catalogue::DropData drop{true, {platform::fromUtf8(path.string())}};
    // The first drop creates the record; the second finds it and shows the name as read from the
    // profile, cut to 63 characters.
    catalogue::handleDrop(drop, m_state, *m_table);
    catalogue::handleDrop(drop, m_state, *m_table);
    EXPECT_EQ(m_state.DetailSlot[1], name.substr(0, 63));

    // Reading back under the full name proves the memo was not filed under the cut name in slot 1.
    catalogue::memoEdited(u"my memo", m_state);
    catalogue::showRecord(name, m_state);
    EXPECT_EQ(m_state.memo, u"my memo");

    // Dropping once more makes the record current through the cut display again, so the delete has
    // to reach the section by its full name.
    catalogue::handleDrop(drop, m_state, *m_table);
    catalogue::deleteCommand(*m_table, m_state);
    EXPECT_EQ(GetIniString(name, u"Pass", u"gone"), u"gone");
    EXPECT_EQ((*m_table)[0], u"");
}

} // namespace
