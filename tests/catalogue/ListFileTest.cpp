/*
 * Checks the name list file from the bytes up: first how text is split into items, then how items
 * become names in the table, then what a save writes back. A load packs the names from slot 0; a
 * save writes one quoted line per name in slot order, then the items that could not be names, then
 * whatever lay beyond the first 10,000 items. Each test that saves loads first, and the two must
 * agree on which items the table took.
 */
#include "catalogue/ListFile.h"
#include "catalogue/NameList.h"

#include "platform/Application.h"
#include "platform/Utf8.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using catalogue::ListItemReader;
using catalogue::NameList;

using testsupport::readFile;
using testsupport::writeFile;

// Drops the empty slots, so the result shows order and count but not position; tests that care
// about position look at NameList itself.
std::vector<std::u16string> namesInTable()
{
    std::vector<std::u16string> names;
    for (const auto& name : NameList) {
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

std::string padded(int n)
{
    // n must have at most five digits, or the subtraction wraps around; 7 becomes 00007.
    auto digits = std::to_string(n);
    return std::string(5 - digits.size(), '0') + digits;
}

// A temporary folder holding the executable's stand-in, so that the list file
// is <folder>/Nuvik.dat; the table starts free.
class ListFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NameList.fill({});
    }
    void TearDown() override { NameList.fill({}); }
    fs::path listPath() const { return m_folder / "Nuvik.dat"; }
    fs::path lockPath() const { return m_folder / ".Nuvik.dat.lock"; }
    // The folder's entries, sorted.
    std::vector<fs::path> folderEntries() const
    {
        std::vector<fs::path> entries{fs::directory_iterator(m_folder), fs::directory_iterator()};
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    // What a save leaves in the folder: the lock file beside the list file.
    std::vector<fs::path> savedEntries() const { return {lockPath(), listPath()}; }

    testsupport::ExecutableFolder m_exe{"nuvik-listfile"};
    const fs::path& m_folder = m_exe.path();
};

TEST_F(ListFileTest, ListPathJoinsFolderAndBaseName)
{
    // The katakana so, the folder in the fourth case, ends in byte 0x5C, the backslash, in code
    // page 932, so a separator search over such bytes would split it. The last case needs a byte
    // that is no UTF-8 to pass through UTF-16 and back unchanged.
    const struct {
        const char* name;
        std::string executable;
        std::string listPath; // as native bytes
    } kCases[] = {
        {"folder", "/opt/tools/Nuvik", "/opt/tools/Nuvik.dat"},
        {"root folder, one slash", "/Nuvik", "/Nuvik.dat"},
        {"extension replaced", "/opt/tools/Cat.exe", "/opt/tools/Cat.dat"},
        {"folder ending in a double-byte character", "/opt/\xe3\x82\xbd/Nuvik",
         "/opt/\xe3\x82\xbd/Nuvik.dat"},
        {"folder that is not UTF-8", "/opt/\xff/Nuvik", "/opt/\xff/Nuvik.dat"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        platform::overrideExecutablePath(c.executable);
        EXPECT_EQ(platform::toUtf8(catalogue::GetListPath()), c.listPath);
    }
}

TEST_F(ListFileTest, FileExistsForFilesAndFolders)
{
    writeFile(m_folder / "file", "x");
    const struct {
        const char* name;
        std::u16string path;
        bool exists;
    } kCases[] = {
        {"file", platform::fromUtf8((m_folder / "file").string()), true},
        {"folder", platform::fromUtf8(m_folder.string()), true},
        {"missing", platform::fromUtf8((m_folder / "missing").string()), false},
        {"empty", u"", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(catalogue::FileExists(c.path), c.exists);
    }
}

TEST(ListItemReader, SplitsItems)
{
    // An item starts after blanks. Opened by a quote, it runs to the next quote or the line end,
    // and what follows up to the separator is dropped; otherwise it runs to a comma or line end,
    // blanks and quotes included. Empty items are not reported: two quotes, a comma and b give b
    // alone.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> items;
    } kCases[] = {
        {"written lines", "\"a\"\r\n\"b c\"\r\n", {"a", "b c"}},
        {"blanks before an item", "   x\r\n  \"y\"\r\n", {"x", "y"}},
        {"commas and blanks inside quotes", "\"  a, b \"\r\n", {"  a, b "}},
        {"unquoted items", "a,b\r\nc", {"a", "b", "c"}},
        {"two quoted on one line", "\"a\",\"b\"\r\n", {"a", "b"}},
        {"blank lines and empty quotes", "\r\n\r\n\"\"\r\na\r\n\"\",b", {"a", "b"}},
        {"lone CR and LF", "a\rb\nc\r\r\nd", {"a", "b", "c", "d"}},
        {"text after a closing quote", "\"a\"junk,b", {"a", "b"}},
        {"quote without its closing quote", "\"abc\r\ndef", {"abc", "def"}},
        {"end inside a quoted item", "\"ab", {"ab"}},
        {"end inside an unquoted item", "x,ab", {"x", "ab"}},
        {"unquoted keeps trailing blanks and quotes", "ab  ,c\"d", {"ab  ", "c\"d"}},
        {"tab is no blank", "\tx", {"\tx"}},
        // 0x83 0x5C is one character (katakana so); "\" is a trail byte here.
        {"trail byte 0x5C", "\"\x83\x5c\"\r\n", {"\x83\x5c"}},
        {"stray lead byte before a comma", "\x81,b", {"\x81", "b"}},
        {"NUL is text", std::string("a\0b", 3), {std::string("a\0b", 3)}},
        {"nothing", "", {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Fed whole and byte by byte, the items are the same.
        for (const std::size_t chunk : {c.bytes.size() + 1, std::size_t{1}}) {
            // Single bytes part CR from LF and a lead byte from its trail byte, so the reader has
            // to carry its state from one feed to the next.
            ListItemReader reader;
            std::vector<std::string> items;
            const auto collect = [&items](const ListItemReader::Item& item) {
                items.emplace_back(item.bytes);
                return true;
            };
            for (std::size_t at = 0; at < c.bytes.size(); at += chunk) {
                reader.feed(std::string_view(c.bytes).substr(at, chunk), collect);
            }
            // Delivers a last item that no separator ends, such as the c after a,b.
            reader.finish(collect);
            EXPECT_EQ(items, c.items);
        }
    }
}

TEST(ListItemReader, ReportsWhereEachItemLies)
{
    // By offset: a and its comma fill 0 to 2; the quoted b, the x dropped after it and CR LF fill
    // 2 to 8; the blank at 8 is skipped, so c and its CR fill 9 to 11; d at 11 is ended by finish,
    // hence no line end.
    const std::string bytes = "a,\"b\"x\r\n c\rd";
    ListItemReader reader;
    std::vector<std::tuple<std::uint64_t, std::uint64_t, bool>> places;
    const auto collect = [&places](const ListItemReader::Item& item) {
        places.emplace_back(item.begin, item.end, item.lineEnd);
        return true;
    };
    reader.feed(bytes, collect);
    reader.finish(collect);
    // Each item runs from its first byte (its quote, after skipped blanks) to
    // just past its separator, where the next item's search begins.
    EXPECT_EQ(places, (std::vector<std::tuple<std::uint64_t, std::uint64_t, bool>>{
                          {0, 2, false}, {2, 8, true}, {9, 11, true}, {11, 12, false}}));
}

TEST(ListItemReader, ReportsOverlongItemsWithoutTheirBytes)
{
    const std::string longest(ListItemReader::kMaxItemBytes, 'x');
    ListItemReader reader;
    std::vector<std::pair<std::size_t, bool>> items;
    const auto collect = [&items](const ListItemReader::Item& item) {
        items.emplace_back(item.bytes.size(), item.tooLong);
        return true;
    };
    // The quotes do not count towards the limit, so the first item just fits. The second is one
    // byte longer and is reported with no bytes; z shows that reading goes on normally after it.
    reader.feed("\"" + longest + "\"\r\n" + longest + "y\r\nz", collect);
    reader.finish(collect);
    EXPECT_EQ(items, (std::vector<std::pair<std::size_t, bool>>{
                         {ListItemReader::kMaxItemBytes, false}, {0, true}, {1, false}}));
}

TEST(ListItemReader, StopsWhenAsked)
{
    ListItemReader reader;
    int seen = 0;
    // The first call makes seen 1, and 1 < 1 is false, so the callback asks to stop at once.
    // finish must then report the stop too, without another call.
    const auto firstOnly = [&seen](const ListItemReader::Item&) { return ++seen < 1; };
    EXPECT_FALSE(reader.feed("a,b,c", firstOnly));
    EXPECT_FALSE(reader.finish(firstOnly));
    EXPECT_EQ(seen, 1);
}

TEST_F(ListFileTest, NoListFileLoadsNothingAndCreatesNothing)
{
    NameList[3] = u"kept";
    EXPECT_TRUE(catalogue::LoadNameList());
    EXPECT_EQ(namesInTable(), std::vector<std::u16string>{u"kept"});
    EXPECT_TRUE(folderEntries().empty());
}

TEST_F(ListFileTest, LoadPacksItemsFromSlotZero)
{
    // Blank lines and empty quotes take no slot, two quoted items may share a line, and the
    // repeated first is kept twice. The bytes 0x93 0xFA 0x96 0x7B are the two characters U+65E5
    // and U+672C in code page 932.
    writeFile(listPath(), "\r\n\"\"\r\n\"first\"\r\n\r\n  \"  lead, comma\"\r\n"
                          "\"two\",\"three\"\r\nplain line\r\n\"first\"\r\n"
                          "\"\x93\xfa\x96\x7b\"\r\n");
    EXPECT_TRUE(catalogue::LoadNameList());
    const std::vector<std::u16string> expected = {
        u"first", u"  lead, comma", u"two", u"three", u"plain line", u"first", u"\u65e5\u672c"};
    // Compares slots 0 to 6 one by one, so a gap between names fails here; the next check rules
    // out names after them.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), NameList.begin()));
    EXPECT_EQ(namesInTable(), expected);
}

TEST_F(ListFileTest, SaveWritesOneQuotedLinePerNameInSlotOrder)
{
    ASSERT_TRUE(catalogue::LoadNameList());
    NameList[5] = u"  lead, comma.txt";
    NameList[17] = u"\u65e5\u672c\u8a9e\uff5e.txt";
    EXPECT_TRUE(catalogue::SaveNameList());
    EXPECT_EQ(readFile(listPath()), readFile(NUVIK_TEST_DATA_DIR "/listfile/slots-5-17.dat"));

    NameList.fill({});
    EXPECT_TRUE(catalogue::LoadNameList());
    // Slot numbers are not stored: 5 and 17 come back as 0 and 1.
    EXPECT_EQ(NameList[0], u"  lead, comma.txt");
    EXPECT_EQ(NameList[1], u"\u65e5\u672c\u8a9e\uff5e.txt");
    EXPECT_EQ(namesInTable().size(), 2u);
}

TEST_F(ListFileTest, EmptyTableSavesAnEmptyFile)
{
    ASSERT_TRUE(catalogue::LoadNameList());
    EXPECT_TRUE(catalogue::SaveNameList());
    ASSERT_TRUE(fs::is_regular_file(listPath()));
    EXPECT_EQ(fs::file_size(listPath()), 0u);
    EXPECT_EQ(folderEntries(), savedEntries());
}

TEST_F(ListFileTest, NamesTheFormatCannotHoldAreLeftOutAndLoseNoOther)
{
    ASSERT_TRUE(catalogue::LoadNameList());
    // A quote or line break inside a name would end its item early, so such a name is left out and
    // the save still succeeds. A character that code page 932 lacks becomes one question mark,
    // also when it is a surrogate pair in UTF-16: the astral character and the accent give two.
    const struct {
        const char* name;
        std::u16string text;
        std::u16string readBack; // empty: left out of the file
    } kCases[] = {
        {"comma and leading blanks", u"  a, b", u"  a, b"},
        {"trailing blanks", u"c  ", u"c  "},
        {"backslash", u"d\\e", u"d\\e"},
        {"full-width tilde", u"\uff5e", u"\uff5e"},
        {"double quote", u"say \"hi\"", u""},
        {"line feed", u"line\nfeed", u""},
        {"carriage return", u"cr\r", u""},
        // Converted as the profile converts the record's section name.
        {"outside code page 932", u"caf\u00e9", u"caf?"},
        {"Hangul", u"한국.txt", u"??.txt"},
        {"astral and accent", u"\U0001F600\u00e9.txt", u"??.txt"},
        {"byte that is not UTF-8", platform::fromUtf8("bad\xff"), u"bad?"},
    };
    std::vector<std::u16string> kept;
    std::size_t slot = 0;
    for (const auto& c : kCases) {
        NameList[slot++] = c.text;
        if (!c.readBack.empty()) {
            kept.push_back(c.readBack);
        }
    }
    EXPECT_TRUE(catalogue::SaveNameList());
    NameList.fill({});
    EXPECT_TRUE(catalogue::LoadNameList());
    EXPECT_EQ(namesInTable(), kept);
}

TEST_F(ListFileTest, FailedSaveLeavesThePreviousFileWhole)
{
    const std::string old = "\"old one\"\r\n\"old two\"\r\n";
    writeFile(listPath(), old);
    ASSERT_TRUE(catalogue::LoadNameList());
    for (auto& slot : NameList) {
        slot = u"a name long enough to pass the file size limit";
    }
    // Writes past 64 bytes fail with EFBIG (SIGXFSZ ignored), also for root.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limit = saved;
    // Lowers the soft limit only; the hard one stays, so the old value can be set again without
    // privileges.
    limit.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The result is checked after the limit is restored; an assertion that left the test here
    // would keep later writes of the process under the 64-byte limit.
    const bool saved_ok = catalogue::SaveNameList();
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(readFile(listPath()), old);
    EXPECT_EQ(folderEntries(), savedEntries());
}

TEST_F(ListFileTest, SaveKeepsThePermissionsOfTheOldFile)
{
    writeFile(listPath(), "\"old\"\r\n");
    // An uncommon mode, so a file made anew with default permissions would not match it by chance.
    ASSERT_EQ(::chmod(listPath().c_str(), 0604), 0);
    ASSERT_TRUE(catalogue::LoadNameList());
    NameList[1] = u"new";
    EXPECT_TRUE(catalogue::SaveNameList());
    EXPECT_EQ(readFile(listPath()), "\"old\"\r\n\"new\"\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(listPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST_F(ListFileTest, SaveClearsTheTemporaryFileACrashLeft)
{
    // The leftover is 43 bytes and the new list 8, so bytes of it that survived would show at the
    // end.
    writeFile(m_folder / ".Nuvik.dat.tmp", "half a list from a save that never finished");
    ASSERT_TRUE(catalogue::LoadNameList());
    NameList[0] = u"name";
    EXPECT_TRUE(catalogue::SaveNameList());
    EXPECT_EQ(readFile(listPath()), "\"name\"\r\n");
    EXPECT_EQ(folderEntries(), savedEntries());
}

TEST_F(ListFileTest, ListPathThatIsNoRegularFileIsLeftAlone)
{
    const struct {
        const char* name;
        bool folder; // else a FIFO, whose open must not block
    } kCases[] = {
        {"folder", true},
        {"FIFO", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case made, since neither a folder nor a FIFO can be created
        // over an existing entry.
        fs::remove_all(listPath());
        if (c.folder) {
            fs::create_directory(listPath());
        } else {
            ASSERT_EQ(::mkfifo(listPath().c_str(), 0644), 0);
        }
        NameList.fill({});
        EXPECT_FALSE(catalogue::LoadNameList());
        NameList[0] = u"dropped meanwhile";
        EXPECT_FALSE(catalogue::SaveNameList());
        EXPECT_EQ(fs::status(listPath()).type(),
                  c.folder ? fs::file_type::directory : fs::file_type::fifo);
        // Neither call may leave a lock or temporary file behind.
        EXPECT_EQ(folderEntries(), std::vector<fs::path>{listPath()});
    }
}

TEST_F(ListFileTest, SaveLeavesAFileThisUserMayNotWriteAlone)
{
    const std::string file = "\"old\"\r\n";
    writeFile(listPath(), file);
    ASSERT_EQ(::chmod(listPath().c_str(), 0444), 0);
    // Anyone may make and rename files in the folder.
    fs::permissions(m_folder, fs::perms::all);
    // The folder alone would let this user rename a new file over the list, so the save has to
    // look at the file's own mode. Root is held by neither, hence the ordinary user.
    EXPECT_TRUE(testsupport::runAsOrdinaryUser([] {
        catalogue::NameList[1] = u"new";
        return catalogue::LoadNameList() && !catalogue::SaveNameList();
    }));
    EXPECT_EQ(readFile(listPath()), file);
    struct stat st {};
    ASSERT_EQ(::stat(listPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(ListFileTest, ItemsThatAreNoNameStayInTheFile)
{
    const std::string overlong(ListItemReader::kMaxItemBytes + 1, 'x');
    // Bytes that do not come back the same after conversion to text and back are no name, and
    // neither is an item the reader finds too long or one with a quote inside. They stay out of
    // the table and in the file.
    const struct {
        const char* name;
        std::string line; // between "good" and "also good", line end included
        std::vector<std::u16string> names; // that the line gives the table
        std::string kept; // what the save writes of it, after the names
    } kCases[] = {
        // 0x87 0x9B reads as U+2235, which code page 932 writes as 0x81 0xE6.
        {"code page 932 that does not round-trip", "\"\x87\x9b\"\r\n", {}, ""},
        {"stray lead byte", "\"\x81\"\r\n", {}, ""},
        {"unquoted stray lead byte", "\x81\r\n", {}, ""},
        {"undefined double-byte code", "\"\x85\x40\"\r\n", {}, ""},
        {"quote inside an unquoted item", "bad\"quote\r\n", {}, ""},
        {"text after the closing quote", "\"\x87\x9b\"junk\r\n", {}, ""},
        {"lone LF", "\"\x81\"\n", {}, ""},
        {"quoted item longer than the limit", "\"" + overlong + "\"\r\n", {}, ""},
        {"unquoted item longer than the limit", overlong + "\r\n", {}, ""},
        {"comma after it", "\"\x81\",\"mid\"\r\n", {u"mid"}, "\"\x81\",\r\n"},
        {"name before it on its line", "\"mid\",\"\x81\"\r\n", {u"mid"}, "\"\x81\"\r\n"},
    };
    std::vector<std::u16string> allNames{u"good"};
    std::string allLines;
    std::string allKept;
    for (const auto& c : kCases) {
        allNames.insert(allNames.end(), c.names.begin(), c.names.end());
        allLines += c.line;
        // An empty kept means the line is written back as it was. It differs only where a name
        // shares the line: mid moves to a line of its own, and the odd item keeps its separator,
        // with a line break added after a comma.
        allKept += c.kept.empty() ? c.line : c.kept;
    }
    allNames.insert(allNames.end(), {u"also good", u"new"});
    const auto check = [&](const char* name, const std::string& lines, const std::string& kept,
                           const std::vector<std::u16string>& names) {
        SCOPED_TRACE(name);
        writeFile(listPath(), "\"good\"\r\n" + lines + "\"also good\"\r\n");
        NameList.fill({});
        EXPECT_TRUE(catalogue::LoadNameList());
        // The last of the expected names is the one added here; the load filled the slots before
        // it.
        NameList[names.size() - 1] = u"new";
        EXPECT_EQ(namesInTable(), names);
        EXPECT_TRUE(catalogue::SaveNameList());
        std::string saved;
        for (const auto& n : names) {
            saved += "\"" + platform::toUtf8(n) + "\"\r\n";
        }
        // Kept items follow the names, although the file had them between good and also good.
        saved += kept;
        EXPECT_EQ(readFile(listPath()), saved);
        // The saved file loads as the same table and saves as itself.
        NameList.fill({});
        EXPECT_TRUE(catalogue::LoadNameList());
        EXPECT_EQ(namesInTable(), names);
        EXPECT_TRUE(catalogue::SaveNameList());
        EXPECT_EQ(readFile(listPath()), saved);
    };
    for (const auto& c : kCases) {
        std::vector<std::u16string> names{u"good"};
        names.insert(names.end(), c.names.begin(), c.names.end());
        names.insert(names.end(), {u"also good", u"new"});
        check(c.name, c.line, c.kept.empty() ? c.line : c.kept, names);
    }
    check("all of them, in file order", allLines, allKept, allNames);
}

TEST_F(ListFileTest, ItemsBeyondTheTableSurviveTheNextSave)
{
    std::string lines;
    // Exactly as many items as the table has slots, so all of overflow lies beyond it.
    for (int n = 0; n < 10000; ++n) {
        lines += "\"n" + padded(n) + "\"\r\n";
    }
    // The items beyond the 10,000th are copied byte for byte, also those the
    // writer would not produce.
    const std::string overflow = "x1,\"x2\"junk\r\n\r\n\"x3\"";
    writeFile(listPath(), lines + overflow);
    EXPECT_TRUE(catalogue::LoadNameList());
    EXPECT_EQ(NameList[0], u"n00000");
    EXPECT_EQ(NameList[9999], u"n09999");

    // Frees a slot, but the save does not pull an item from beyond the table into it; that waits
    // for the next load.
    NameList[0].clear();
    EXPECT_TRUE(catalogue::SaveNameList());
    EXPECT_EQ(readFile(listPath()), lines.substr(lines.find("\"n00001\"")) + overflow);

    // At the next start-up the first overflow item fills the table, and the
    // rest is kept again.
    NameList.fill({});
    EXPECT_TRUE(catalogue::LoadNameList());
    EXPECT_EQ(NameList[9998], u"n09999");
    EXPECT_EQ(NameList[9999], u"x1");
    EXPECT_TRUE(catalogue::SaveNameList());
    // x1 is now a name and gets a quoted line of its own; its comma goes with it, and the rest
    // starts at x2.
    EXPECT_EQ(readFile(listPath()), lines.substr(lines.find("\"n00001\"")) + "\"x1\"\r\n"
                                        + overflow.substr(overflow.find("\"x2\"")));
}

TEST_F(ListFileTest, ItemsThatAreNoNameCountTowardTheTable)
{
    // The item that is no name takes the place of a name in the first 10,000
    // items; the load and the save must agree on where the rest begins.
    const std::string odd = "\"\x87\x9b\"\r\n";
    std::string lines;
    // 9,999 names and the odd item in front make 10,000, so n09999 is the 10,001st item and stays
    // out of the table.
    for (int n = 0; n < 9999; ++n) {
        lines += "\"n" + padded(n) + "\"\r\n";
    }
    const std::string rest = "\"n09999\"\r\nx1,\"x2\"";
    writeFile(listPath(), odd + lines + rest);
    EXPECT_TRUE(catalogue::LoadNameList());
    EXPECT_EQ(namesInTable().size(), 9999u);
    // The odd item counts but takes no slot: names run without a gap from 0 to 9998, and slot 9999
    // is free.
    EXPECT_EQ(NameList[9998], u"n09998");
    EXPECT_TRUE(catalogue::SaveNameList());
    EXPECT_EQ(readFile(listPath()), lines + odd + rest);

    NameList.fill({});
    EXPECT_TRUE(catalogue::LoadNameList());
    // The save moved the odd item behind the names, where it is still the 10,000th item. Were it
    // not counted, n09999 would be loaded into the free slot.
    EXPECT_EQ(namesInTable().size(), 9999u);
    EXPECT_TRUE(catalogue::SaveNameList());
    EXPECT_EQ(readFile(listPath()), lines + odd + rest);
}

} // namespace
