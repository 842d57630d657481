/*
 * Tests the object that wraps one profile file and a current section. The splitter that turns
 * NUL-separated text into an array is tested first, by itself, through an access struct. The
 * fixture then binds an object to a Nuvik.ini in a temporary folder, and the tests either write
 * raw bytes there or go through the object's own setters. Results are checked through the object,
 * in the file's bytes, or by whether a file exists.
 */
#include "profile/clsIniFile.h"

#include "platform/Utf8.h"

#include "tests/support/TestFiles.h"
#include "tests/support/clsIniFileAccess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using profile::clsIniFile;
using Items = std::vector<std::u16string>;

using testsupport::readFile;
using testsupport::writeFile;

// A count of 0 leaves the caller's array as it was, while a higher count replaces it whole: two
// items over ten old ones give an array of two. Text behind the last NUL is not an item, so "a",
// NUL, "b" yields just "a".
TEST(SplitNullList, TakesNulEndedRunsUpToTheFirstEmptyOne)
{
    const Items ten(10, u"old");
    const struct {
        const char* name;
        std::u16string text;
        Items before;
        std::int32_t count;
        Items after;
    } kCases[] = {
        {"two items over ten elements", std::u16string(u"a\0bc\0\0", 6), ten, 2, {u"a", u"bc"}},
        {"one item over ten elements", std::u16string(u"a\0\0", 3), ten, 1, {u"a"}},
        {"begins with NUL", std::u16string(u"\0a\0", 3), ten, 0, ten},
        {"no NUL", u"abc", ten, 0, ten},
        {"no NUL, never sized", u"abc", {}, 0, {}},
        {"empty text", u"", ten, 0, ten},
        {"last item without NUL", std::u16string(u"a\0b", 3), {}, 1, {u"a"}},
        {"empty item ends the list", std::u16string(u"a\0\0b\0\0", 6), {}, 1, {u"a"}},
        {"double-byte text", std::u16string(u"\u65e5=\u672c\0\0", 5), {}, 1, {u"\u65e5=\u672c"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A copy, because the splitter changes the array in place and the table is const.
        auto items = c.before;
        EXPECT_EQ(profile::clsIniFileAccess::SplitNullList(items, c.text), c.count);
        EXPECT_EQ(items, c.after);
    }
}

// A profile file in a temporary folder, and an object bound to it.
class clsIniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ini.FileName(platform::fromUtf8(path().string()));
    }
    fs::path path() const { return m_folder / "Nuvik.ini"; }

    testsupport::TempFolder m_temp{"nuvik-clsinifile"};
    // Refers into m_temp, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    const fs::path& m_folder = m_temp.path();
    clsIniFile m_ini;
};

TEST(clsIniFile, NewObjectHoldsEmptyNamesAndSettersCopy)
{
    clsIniFile ini;
    EXPECT_EQ(ini.FileName(), u"");
    EXPECT_EQ(ini.Section(), u"");
    std::u16string name = u"/tmp/a.ini";
    ini.FileName(name);
    ini.Section(u"Locate");
    // Changing the caller's string afterwards must not reach the object, which shows that the
    // setter took a copy.
    name = u"changed";
    EXPECT_EQ(ini.FileName(), u"/tmp/a.ini");
    EXPECT_EQ(ini.Section(), u"Locate");
}

TEST_F(clsIniFileTest, ListsLeaveTheArrayUntouchedWhenThereIsNothing)
{
    Items items(3, u"old");
    m_ini.Section(u"none");
    EXPECT_EQ(m_ini.EmnumSection(items), 0);
    EXPECT_EQ(m_ini.EnumSectionString(items), 0);
    EXPECT_EQ(items, Items(3, u"old"));
}

TEST_F(clsIniFileTest, ListsSectionsAndTheLinesOfTheCurrentOne)
{
    // The names are code page 932 bytes: 93 FA 96 7B is the two-character section name expected
    // below, and 8C EA is the value of Key.
    writeFile(path(), "[one]\r\na=1\r\n[\x93\xfa\x96\x7b]\r\nKey=\x8c\xea\r\nother=\r\n[three]\r\n");
    // Starts with more elements than there are sections, so the ten must shrink to three.
    Items items(10, u"old");
    EXPECT_EQ(m_ini.EmnumSection(items), 3);
    EXPECT_EQ(items, (Items{u"one", u"\u65e5\u672c", u"three"}));

    m_ini.Section(u"\u65e5\u672c");
    EXPECT_EQ(m_ini.EnumSectionString(items), 2);
    // Lines come back whole, as key, equals sign and value, and a key with an empty value is still
    // listed.
    EXPECT_EQ(items, (Items{u"Key=\u8a9e", u"other="}));
}

TEST_F(clsIniFileTest, GetStringGivesTheDefaultForMissingAndEmptyValues)
{
    const std::u16string tenWide = u"\u65e5\u672c\u8a9e\u65e5\u672c\u8a9e\u65e5\u672c\u8a9e\u65e5";
    m_ini.Section(u"S");
    ASSERT_TRUE(m_ini.SetString(u"empty", u""));
    ASSERT_TRUE(m_ini.SetString(u"wide", tenWide));
    // Longer than a read can return: of the 40000 characters the first 32766 come back.
    ASSERT_TRUE(m_ini.SetString(u"long", std::u16string(40000, u'x')));
    const struct {
        const char* name;
        std::u16string key;
        std::u16string result;
    } kCases[] = {
        {"empty value", u"empty", u"dflt"},
        {"missing key", u"missing", u"dflt"},
        // An empty key asks for the key "", never for the list of keys.
        {"empty key", u"", u"dflt"},
        {"ten double-byte characters", u"wide", tenWide},
        {"case of the key", u"WIDE", tenWide},
        {"longer than the buffer", u"long", std::u16string(32766, u'x')},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_ini.GetString(c.key, u"dflt"), c.result);
    }
    // With the default left out, a missing key and an empty value both read as empty text.
    EXPECT_EQ(m_ini.GetString(u"missing"), u"");
    EXPECT_EQ(m_ini.GetString(u"empty"), u"");
}

TEST_F(clsIniFileTest, GetIntegerWidensTheDefault)
{
    writeFile(path(), "[S]\r\nneg=-600\r\n");
    // The section is "S" in the file; the lower-case name must find it too.
    m_ini.Section(u"s");
    EXPECT_EQ(m_ini.GetInteger(u"neg", 5), -600);
    EXPECT_EQ(m_ini.GetInteger(u"missing", -1), -1);
    // -32768 is the lowest 16-bit number. Widened without its sign it would come back as 32768,
    // and -1 as 65535.
    EXPECT_EQ(m_ini.GetInteger(u"missing", -32768), -32768);
    EXPECT_EQ(m_ini.GetInteger(u"missing"), 0);
}

TEST_F(clsIniFileTest, SetStringReportsWhetherItWrote)
{
    m_ini.Section(u"S");
    EXPECT_TRUE(m_ini.SetString(u"k", u"v"));
    EXPECT_EQ(m_ini.GetString(u"k"), u"v");

    clsIniFile nowhere;
    // The parent folder is missing, so the write must fail, and it must not create the folder on
    // the way.
    nowhere.FileName(platform::fromUtf8((m_folder / "no such folder" / "a.ini").string()));
    nowhere.Section(u"S");
    EXPECT_FALSE(nowhere.SetString(u"k", u"v"));
    EXPECT_FALSE(fs::exists(m_folder / "no such folder"));
}

TEST_F(clsIniFileTest, FileNameIsANativePath)
{
    // Three bytes of valid UTF-8 followed by FF, which UTF-8 never contains. The path has to
    // survive the way into UTF-16 and back byte for byte, or the file would not land in this
    // folder.
    const auto folder = m_folder / "\xe6\x97\xa5\xff";
    fs::create_directories(folder);
    clsIniFile ini;
    ini.FileName(platform::fromUtf8((folder / "a.ini").string()));
    ini.Section(u"S");
    EXPECT_TRUE(ini.SetString(u"k", u"v"));
    EXPECT_TRUE(fs::exists(folder / "a.ini"));
}

TEST_F(clsIniFileTest, DeleteSectionTakesTheCurrentOneForAnEmptyName)
{
    const struct {
        const char* name;
        bool leftOut; // DeleteSection() in place of DeleteSection(variable)
        // Passed by reference: an empty variable receives the name of the section that was
        // deleted, here "B", while a filled one keeps its own spelling, "c" for the section "C".
        std::u16string variable;
        std::u16string variableAfter;
        Items sectionsAfter;
    } kCases[] = {
        {"empty variable", false, u"", u"B", {u"A", u"C"}},
        {"another section's name", false, u"c", u"c", {u"A", u"B"}},
        {"argument left out", true, u"", u"", {u"A", u"C"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Written anew for each row, since the row before deleted a section.
        writeFile(path(), "[A]\r\nk=1\r\n[B]\r\nk=2\r\n[C]\r\nk=3\r\n");
        m_ini.Section(u"B");
        auto variable = c.variable;
        if (c.leftOut) {
            m_ini.DeleteSection();
        } else {
            m_ini.DeleteSection(variable);
        }
        EXPECT_EQ(variable, c.variableAfter);
        // The object keeps "B" as its current section even when that section has just been
        // deleted.
        EXPECT_EQ(m_ini.Section(), u"B");
        Items sections;
        EXPECT_EQ(m_ini.EmnumSection(sections), 2);
        EXPECT_EQ(sections, c.sectionsAfter);
    }
}

TEST_F(clsIniFileTest, DeleteKeyNameRemovesOnlyThatKey)
{
    writeFile(path(), "[S]\r\na=1\r\nb=2\r\n");
    m_ini.Section(u"S");
    m_ini.DeleteKeyName(u"missing");
    // Deleting a key that is not there must leave the file's bytes as they were.
    EXPECT_EQ(readFile(path()), "[S]\r\na=1\r\nb=2\r\n");
    // Key names match without regard to case, so "A" removes a=1.
    m_ini.DeleteKeyName(u"A");
    Items lines;
    EXPECT_EQ(m_ini.EnumSectionString(lines), 1);
    EXPECT_EQ(lines, Items{u"b=2"});
}

} // namespace
