#include "ProfileApiTestSupport.h"

#include <climits>
#include <string>

namespace {

using ProfileRead = ProfileFolder;
using ProfileWrite = ProfileFolder;
using ProfileList = ProfileFolder;

TEST_F(ProfileRead, FindsValuesAsWindowsDoes)
{
    // Blanks go first and then one pair of equal quotes, so blanks inside the quotes stay and
    // ""a"" keeps its inner pair. A search ends with the first section and the first key of a
    // name. In "[a\x83]" the only bracket is also the trail byte of a pair, yet the section is
    // found as "a\x83".
    const struct {
        const char* name;
        std::string file;
        const char* section;
        const char* key;
        std::string expected; // "<default>" when the key must be missing
    } kCases[] = {
        {"plain", "[Locate]\r\nx=12\r\n", "Locate", "x", "12"},
        {"names ignore case", "[Locate]\r\nType=a\r\n", "LOCATE", "type", "a"},
        {"blanks around names and value", "  [ Locate ]  \r\n\t x =  1 2 \t\r\n", "Locate", "x",
         "1 2"},
        {"blanks around the asked names", "[Locate]\r\nx=1\r\n", " Locate ", " x ", "1"},
        {"double quotes removed", "[s]\r\nk=\"  a \"\r\n", "s", "k", "  a "},
        {"single quotes removed", "[s]\r\nk='b'\r\n", "s", "k", "b"},
        {"one pair only", "[s]\r\nk=\"\"a\"\"\r\n", "s", "k", "\"a\""},
        {"mismatched quotes stay", "[s]\r\nk=\"a'\r\n", "s", "k", "\"a'"},
        {"empty value is not the default", "[s]\r\nk=\r\n", "s", "k", ""},
        {"LF line ends", "[s]\nj=0\nk=v\n", "s", "k", "v"},
        {"CR line ends", "[s]\rj=0\rk=v\r", "s", "k", "v"},
        {"no final line end", "[s]\r\nk=v", "s", "k", "v"},
        {"value holding = and ;", "[s]\r\nk=a=b;c\r\n", "s", "k", "a=b;c"},
        {"missing key", "[s]\r\nk=v\r\n", "s", "j", "<default>"},
        {"missing section", "[s]\r\nk=v\r\n", "t", "k", "<default>"},
        {"key in the next section", "[s]\r\n[t]\r\nk=v\r\n", "s", "k", "<default>"},
        {"lines before the first section", "k=v\r\n[s]\r\n", "s", "k", "<default>"},
        {"empty names are names", "[]\r\n=v\r\n", "", "", "v"},
        {"first of two sections", "[s]\r\nk=1\r\n[S]\r\nk=2\r\n", "s", "k", "1"},
        {"first of two keys", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "1"},
        {"comment is no key", "[s]\r\n;k=1\r\n", "s", ";k", "<default>"},
        {"line without = is no key", "[s]\r\nk\r\n", "s", "k", "<default>"},
        {"bracket inside a name", "[a]b]\r\nk=v\r\n", "a]b", "k", "v"},
        {"no closing bracket", "[ab\r\nk=v\r\n", "ab", "k", "v"},
        // 0x83 0x5C is U+30BD and 0x83 0x5D is U+30BE: their second bytes are
        // "\" and "]", which must not end the name.
        {"trail byte backslash", "[\x83\x5c]\r\nk=v\r\n", "\x83\x5c", "k", "v"},
        {"trail byte bracket", "[\x83\x5d]\r\nk=v\r\n", "\x83\x5d", "k", "v"},
        {"trail byte bracket, not a prefix", "[\x83\x5d]\r\nk=v\r\n", "\x83", "k", "<default>"},
        {"stray lead byte before the closing bracket", "[a\x83]\r\nk=v\r\n", "a\x83", "k", "v"},
        // 0x83 0x41 and 0x83 0x61 are two katakana, not "A" and "a" after a lead byte.
        {"trail letter not folded", "[\x83\x41]\r\nk=v\r\n", "\x83\x61", "k", "<default>"},
        // 0x82 0x60 and 0x82 0x81 are the full-width "A" and "a": only A to Z fold.
        {"full-width letters not folded", "[\x82\x60]\r\nk=v\r\n", "\x82\x81", "k",
         "<default>"},
        {"stray lead byte keeps the line end", "[s]\r\nk=\x83\r\nj=2\r\n", "s", "j", "2"},
        {"stray lead byte is the value", "[s]\r\nk=\x83\r\n", "s", "k", "\x83"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        put(c.file);
        // The marker tells a missing key from one with an empty value, which must come back as
        // empty text.
        EXPECT_EQ(get(c.section, c.key, "<default>"), c.expected);
    }
}

TEST_F(ProfileRead, MissingFileGivesDefaults)
{
    EXPECT_EQ(get("Locate", "x", "dflt"), "dflt");
    // A null default counts as empty text.
    EXPECT_EQ(get("Locate", "x", nullptr), "");
    // The function returns an unsigned type, so the negative default comes back wrapped and is
    // compared in that form.
    EXPECT_EQ(GetPrivateProfileIntA("Locate", "x", -5, m_path.c_str()), static_cast<UINT>(-5));
    // With neither section nor key given this asks for the list of sections, which is empty here.
    EXPECT_EQ(get(nullptr, nullptr), "");
    // Reading must not create the profile as a side effect.
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(ProfileRead, DefaultLosesTheSpacesAtItsEnd)
{
    put("[s]\r\nk=stored  \r\n");
    const struct {
        const char* name;
        const char* fallback;
        const char* expected;
    } kCases[] = {
        {"trailing spaces go", "dflt   ", "dflt"},
        {"leading and inner spaces stay", "  a b ", "  a b"},
        {"a tab at the end stays", "dflt\t", "dflt\t"},
        {"spaces before a tab stay", "dflt \t", "dflt \t"},
        {"spaces alone give empty text", "   ", ""},
        // "\x83\x40" is a double-byte character; a space after it goes.
        {"after a double-byte character", "\x83\x40 ", "\x83\x40"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(get("s", "missing", c.fallback), c.expected);
        EXPECT_EQ(get("missing", "k", c.fallback), c.expected);
    }
    // A stored value is not a default: its blanks are dropped by the read alone.
    EXPECT_EQ(get("s", "k", "d  "), "stored");
    // The cut to the buffer comes after the spaces went.
    EXPECT_EQ(get("s", "missing", "abc  ", 4), "abc");
}

TEST_F(ProfileRead, ReadsIntegers)
{
    // Reading stops at the first character that is no digit: "12abc" gives 12 and "0x10" gives 0.
    // Values beyond the range stay at its nearer end and do not wrap.
    const struct {
        const char* name;
        const char* value;
        INT expected;
    } kCases[] = {
        {"negative", "-600", -600},
        {"plus sign", "+7", 7},
        {"leading digits", "12abc", 12},
        {"blanks and quotes", "  \"42\" ", 42},
        {"no digits", "abc", 0},
        {"empty", "", 0},
        {"hex is not read", "0x10", 0},
        {"largest", "2147483647", INT_MAX},
        {"smallest", "-2147483648", INT_MIN},
        {"too large stays at the limit", "99999999999", INT_MAX},
        {"too small stays at the limit", "-99999999999", INT_MIN},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        put(std::string("[Locate]\r\ny=") + c.value + "\r\n");
        // The names differ in case from those in the file. The default of 99 must not appear for
        // "abc" or an empty value, since the key exists and counts as 0.
        EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("locate", "Y", 99, m_path.c_str())),
                  c.expected);
    }
    // Only a missing key brings the default.
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("Locate", "z", -1, m_path.c_str())), -1);
}

TEST_F(ProfileRead, CutsLongValuesToWholeCharacters)
{
    const std::string so = "\x83\x5c"; // U+30BD, two bytes
    // 140 bytes in all. A buffer of 128 has room for 127 and the NUL, which holds 63 whole pairs,
    // 126 bytes; half of the 64th is not written. With an "a" in front, the same 63 pairs fill all
    // 127.
    std::string seventy;
    for (int i = 0; i < 70; ++i)
        seventy += so;
    const struct {
        const char* name;
        std::string value;
        bool stored; // false: the key is missing and value is the default
        DWORD nSize;
        std::string expected;
    } kCases[] = {
        {"127 bytes whole", std::string(127, 'a'), true, 128, std::string(127, 'a')},
        {"128 bytes cut to 127", std::string(128, 'a'), true, 128, std::string(127, 'a')},
        {"200 bytes cut to 127", std::string(200, 'b'), true, 128, std::string(127, 'b')},
        {"70 double-byte characters give 63", seventy, true, 128, seventy.substr(0, 126)},
        {"cut after a whole character", "a" + seventy, true, 128, "a" + seventy.substr(0, 126)},
        {"default is cut the same way", seventy, false, 128, seventy.substr(0, 126)},
        {"size one gives an empty text", "abc", true, 1, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Without the key, the value serves as the default and must be cut by the same rule.
        put(c.stored ? "[s]\r\nk=" + c.value + "\r\n" : "[s]\r\n");
        EXPECT_EQ(get("s", "k", c.value.c_str(), c.nSize), c.expected);
    }

    // With size 0 there is no room even for the NUL, so the single byte must stay as it is.
    char untouched = 'x';
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "d", &untouched, 0, m_path.c_str()), 0u);
    EXPECT_EQ(untouched, 'x');
}

// The list as one string up to the returned count, each item with its NUL;
// checks the NUL after the last item and the one that ends the list.
std::string list(DWORD n, const std::string& buffer)
{
    // The count leaves out the NUL that ends the list, so that one more byte has to lie inside the
    // buffer.
    EXPECT_LE(n + 2, buffer.size());
    EXPECT_EQ(buffer[n], '\0');
    // An empty list still ends in two NULs, so for n = 0 the second one is at index 1. For n = 5
    // the last item's NUL is at 4 and the list's at 5.
    EXPECT_EQ(buffer[n == 0 ? 1 : n - 1], '\0');
    return buffer.substr(0, n);
}

TEST_F(ProfileList, ListsSectionsKeysAndLines)
{
    // Holds what the lists must leave out: a line before the first section, a comment, a line
    // without "=", a second "x" and a second section differing only in case, whose "z" does not
    // join the first.
    put("top=1\r\n[a]\r\nx=1\r\n;c=2\r\nY = \"2 \"\r\nx=3\r\nnokey\r\n[b]\r\n[A]\r\nz=4\r\n[]\r\n");
    // The filler is not NUL, so a terminator that was never written shows.
    std::string buffer(64, '\x7f');
    const char* file = m_path.c_str();

    // Each name once, in file order, as first spelt; the empty name is one too.
    EXPECT_EQ(list(GetPrivateProfileSectionNamesA(buffer.data(), 64, file), buffer),
              std::string("a\0b\0\0", 5));
    // With a null section the key does not matter; the answer is the list of sections again.
    EXPECT_EQ(list(GetPrivateProfileStringA(nullptr, "x", "d", buffer.data(), 64, file), buffer),
              std::string("a\0b\0\0", 5));
    EXPECT_EQ(list(GetPrivateProfileStringA("A", nullptr, "d", buffer.data(), 64, file), buffer),
              std::string("x\0Y\0", 4));
    // Lines come in a tidied form: blanks around "=" and the quotes are gone, but the blank inside
    // the quotes stays. That makes 4 bytes for "x=1" and 5 for "Y=2 ", NULs included.
    EXPECT_EQ(list(GetPrivateProfileSectionA("a", buffer.data(), 64, file), buffer),
              std::string("x=1\0Y=2 \0", 9));
    EXPECT_EQ(list(GetPrivateProfileSectionA("b", buffer.data(), 64, file), buffer), "");
    // A missing section answers like an empty one. The default passed in the next call is not used
    // for a list either.
    EXPECT_EQ(list(GetPrivateProfileSectionA("zz", buffer.data(), 64, file), buffer), "");
    EXPECT_EQ(list(GetPrivateProfileStringA("zz", nullptr, "d", buffer.data(), 64, file), buffer),
              "");
    // An empty key name asks for the key named "", not for the list.
    EXPECT_EQ(get("a", "", "d"), "d");
}

TEST_F(ProfileList, ListThatDoesNotFitEndsInTwoNuls)
{
    // Section names "ab", "cd" and "\x83\x5c\x83\x5c" (two double-byte characters).
    put("[ab]\r\n[cd]\r\n[\x83\x5c\x83\x5c]\r\n");
    // The whole list takes 3 + 3 + 5 = 11 bytes and one more for its end, so 12 fit exactly and 11
    // is returned. When it is cut, the result is nSize - 2, or 0 for sizes 1 and 2. Size 11 leaves
    // 9 bytes, the ninth being half a character: it becomes NUL but is still counted.
    const struct {
        const char* name;
        DWORD nSize;
        DWORD result;
        std::string expected; // the buffer's first nSize bytes
    } kCases[] = {
        {"exact fit", 12, 11, std::string("ab\0cd\0\x83\x5c\x83\x5c\0\0", 12)},
        {"last item cut after a character", 10, 8, std::string("ab\0cd\0\x83\x5c\0\0", 10)},
        {"cut splits a character", 11, 9, std::string("ab\0cd\0\x83\x5c\0\0\0", 11)},
        {"cut at an item's end", 8, 6, std::string("ab\0cd\0\0\0", 8)},
        {"first item cut", 3, 1, std::string("a\0\0", 3)},
        {"two bytes", 2, 0, std::string("\0\0", 2)},
        {"one byte", 1, 0, std::string("\0", 1)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Four extra bytes behind the stated size reveal a write past the end.
        std::string buffer(c.nSize + 4, '\x7f');
        EXPECT_EQ(GetPrivateProfileSectionNamesA(buffer.data(), c.nSize, m_path.c_str()),
                  c.result);
        EXPECT_EQ(buffer.substr(0, c.nSize), c.expected);
        EXPECT_EQ(buffer.substr(c.nSize), "\x7f\x7f\x7f\x7f");
    }
}

TEST_F(ProfileWrite, FirstWriteCreatesTheFile)
{
    EXPECT_NE(set("Locate", "x", "10"), 0);
    // A new file gets CR LF after each line, including the last.
    EXPECT_EQ(bytes(), "[Locate]\r\nx=10\r\n");
    EXPECT_EQ(GetPrivateProfileIntA("Locate", "x", 0, m_path.c_str()), 10u);
}

TEST_F(ProfileWrite, ChangesOnlyTheLinesItMust)
{
    // Comments, blank lines, LF line ends, lines before the first section, no
    // final line end and bytes that are not code page 932 (0xFF 0xFE is no
    // character pair, 0x83 and 0x85 are lead bytes without a trail) all stay.
    const std::string kFile = "; head\n\xff\xfe junk\n[a]\n  X = 1 \n;c\n\n[b]\r\ny=\x83\r\nw=\x85 ";
    // A replaced value follows the "=" directly and keeps the old line end, so "  X = 1 " becomes
    // "  X =22" with its LF. New lines end in CR LF even among LF lines, and a missing line end
    // before them is added. Removing a section takes its comments and blank lines up to the next
    // section.
    const struct {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        std::string expected;
    } kCases[] = {
        {"replace keeps key spelling and line end", "A", "x", "22",
         "; head\n\xff\xfe junk\n[a]\n  X =22\n;c\n\n[b]\r\ny=\x83\r\nw=\x85 "},
        {"new key after the section's last key", "a", "z", "3",
         "; head\n\xff\xfe junk\n[a]\n  X = 1 \nz=3\r\n;c\n\n[b]\r\ny=\x83\r\nw=\x85 "},
        {"new key after a line with no line end", "b", "z", "3",
         "; head\n\xff\xfe junk\n[a]\n  X = 1 \n;c\n\n[b]\r\ny=\x83\r\nw=\x85 \r\nz=3\r\n"},
        {"new section at the end", "c", "k", "v",
         "; head\n\xff\xfe junk\n[a]\n  X = 1 \n;c\n\n[b]\r\ny=\x83\r\nw=\x85 \r\n[c]\r\nk=v\r\n"},
        {"same value writes nothing", "a", "x", "1", kFile},
        {"remove key", "a", "X", nullptr,
         "; head\n\xff\xfe junk\n[a]\n;c\n\n[b]\r\ny=\x83\r\nw=\x85 "},
        {"remove section", "A", nullptr, nullptr, "; head\n\xff\xfe junk\n[b]\r\ny=\x83\r\nw=\x85 "},
        {"remove missing key", "a", "q", nullptr, kFile},
        {"remove missing section", "q", nullptr, nullptr, kFile},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        put(kFile);
        // Success is also reported when there was nothing to change or remove.
        EXPECT_NE(set(c.section, c.key, c.value), 0);
        EXPECT_EQ(bytes(), c.expected);
    }
}

TEST_F(ProfileWrite, NewKeyGoesIntoAnEmptySectionRightAfterItsName)
{
    // The blank line stays behind the new key, which therefore does not end up next to the
    // following section.
    put("[a]\r\n\r\n[b]\r\nk=1\r\n");
    EXPECT_NE(set("a", "k", "2"), 0);
    EXPECT_EQ(bytes(), "[a]\r\nk=2\r\n\r\n[b]\r\nk=1\r\n");
    // The name has no line end here, so one must be added first or the key would run on into it.
    put("[a]");
    EXPECT_NE(set("a", "k", "2"), 0);
    EXPECT_EQ(bytes(), "[a]\r\nk=2\r\n");
}

TEST_F(ProfileWrite, DuplicatesFollowTheFirst)
{
    put("[s]\r\nk=1\r\nk=2\r\n[S]\r\nk=3\r\n");
    EXPECT_NE(set("s", "k", "9"), 0);
    // Only the line that a read would find is changed; the later duplicates keep their values.
    EXPECT_EQ(bytes(), "[s]\r\nk=9\r\nk=2\r\n[S]\r\nk=3\r\n");
    // A removal takes every line of the name, so that it reads as missing after.
    EXPECT_NE(set("s", "K", nullptr), 0);
    // The removal stops at the first section of that name. The "k=3" in the second one stays but
    // is not found, as the search ends with the first.
    EXPECT_EQ(bytes(), "[s]\r\n[S]\r\nk=3\r\n");
    EXPECT_EQ(get("s", "k", "gone"), "gone");
    EXPECT_NE(set("S", nullptr, nullptr), 0);
    // Removing a whole section, in contrast, takes all sections of that name.
    EXPECT_EQ(bytes(), "");
}

TEST_F(ProfileWrite, EveryValueReadsBackExactly)
{
    // Reading strips outer blanks and one pair of quotes, so a value such as "  note" or one
    // already in quotes comes back whole only if the file holds a further pair around it.
    const char* const kValues[] = {
        "",   "plain", "  note", "note  ", "\ttab", "\"quoted\"", "'single'", "\"",
        "'",  "a\"b",  "\" x",   "a=b",    ";not a comment", "\x83\x5c\x83\x5b",
        "\x83",  // a stray lead byte
    };
    // A section name ending in a stray lead byte, which takes the "]" after it
    // for its trail byte.
    ASSERT_NE(set("a\x83", "k", "1"), 0);
    ASSERT_NE(set("a\x83", "k", "2"), 0);
    // Reading "2" shows that the second write found the section again. Had it added another one,
    // the first would still answer "1".
    EXPECT_EQ(get("a\x83", "k"), "2");
    for (const char* value : kValues) {
        SCOPED_TRACE(value);
        ASSERT_NE(set("Memo", "Doc", value), 0);
        // The default differs from each value, so an empty value that was stored is told apart
        // from a missing key.
        EXPECT_EQ(get("Memo", "Doc", "<default>"), value);
        // A second key follows each value, to show that the value's last byte, such as the stray
        // 0x83, did not take the line end with it.
        EXPECT_NE(set("Memo", "Next", "after"), 0);
        EXPECT_EQ(get("Memo", "Next"), "after");
    }
}

TEST_F(ProfileWrite, ArgumentsThatCannotBeStoredFaithfullyAreRefused)
{
    put("[s]\r\nk=v\r\n");
    // Each of these texts would read back as something else. A line break starts a new line, so
    // "k\n[x]" would open a section, and "k=x" with value "v" would read as key "k" with value
    // "x=v". The blank in " ;b" does not help, since blanks around names are dropped.
    const struct {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
    } kCases[] = {
        {"LF in value", "s", "k", "a\nb"},
        {"CR in value", "s", "k", "a\r"},
        {"LF in key", "s", "k\n[x]", "v"},
        {"CR in section", "s\r", "k", "v"},
        {"LF in section of a removal", "s\n", nullptr, nullptr},
        {"null section", nullptr, "k", "v"},
        {"key that reads as a section", "s", "[b", "v"},
        {"key that reads as a comment", "s", " ;b", "v"},
        {"key holding an equals sign", "s", "k=x", "v"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(set(c.section, c.key, c.value), 0);
        // A refusal must leave the file untouched, without a partly stored line.
        EXPECT_EQ(bytes(), "[s]\r\nk=v\r\n");
    }
    EXPECT_EQ(WritePrivateProfileStringA("s", "k", "v", nullptr), 0);
}

TEST_F(ProfileWrite, SectionNameIsStoredOnlyWhereItsHeaderReadsBack)
{
    // 0x83 is a lead byte; before "]" (0x5D, a trail byte) it makes one
    // character that swallows the header's closing bracket.
    const std::string kFile = "[]\r\nk=empty name\r\n[[a]\r\nk=bracket a\r\n";
    const struct {
        const char* name;
        std::string section;
        bool stored;
    } kCases[] = {
        {"bracket inside", "a]b", true},
        {"bracket alone", "]", true},
        {"lone lead byte at the end", "a\x83", true},
        {"bracket after a lead byte", "\x83]", true},
        {"double-byte character ending in 0x5D", "\x83\x5d", true},
        {"bracket, then a lone lead byte", "]\x83", false},
        {"bracketed name, then a lone lead byte", "[a]\x83", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        put(kFile);
        const BOOL first = set(c.section.c_str(), "v", "1");
        const BOOL second = set(c.section.c_str(), "v", "2");
        if (c.stored) {
            EXPECT_NE(first, 0);
            EXPECT_NE(second, 0);
            EXPECT_EQ(get(c.section.c_str(), "v"), "2");
            EXPECT_EQ(bytes(), kFile + "[" + c.section + "]\r\nv=2\r\n");
        } else {
            EXPECT_EQ(first, 0);
            EXPECT_EQ(second, 0);
            EXPECT_EQ(bytes(), kFile);
        }
        // No other section takes the value.
        EXPECT_EQ(get("", "v", "none"), "none");
        EXPECT_EQ(get("[a", "v", "none"), "none");
    }
    // A section of such a name that the file holds already takes the key.
    put("[]\x83 ]\r\nk=1\r\n");
    EXPECT_NE(set("]\x83", "v", "2"), 0);
    EXPECT_EQ(get("]\x83", "v"), "2");
    EXPECT_EQ(bytes(), "[]\x83 ]\r\nk=1\r\nv=2\r\n");
}

TEST_F(ProfileWrite, RemovalOfMissingFileCreatesNothing)
{
    // Nothing to remove counts as success, but it must not leave an empty profile behind.
    EXPECT_NE(set("s", nullptr, nullptr), 0);
    EXPECT_NE(set("s", "k", nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

} // namespace
