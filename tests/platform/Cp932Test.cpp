/*
 * Converts text between code page 932 bytes and UTF-16 and compares the results with fixed tables,
 * first both ways and then one way where the conversion loses something. Malformed bytes decode to
 * U+30FB and characters without a code encode to "?", so neither can be turned back. A last pass
 * over the 16-bit characters ties the two directions together.
 */
#include "platform/Cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::fromCp932;
using platform::toCp932;

// Expected characters are those of Microsoft's published table for code page
// 932 (cp932.txt), and for 0x80, 0xA0 and 0xFD..0xFF what Windows' decoder gives.
TEST(Cp932, DecodesAndEncodesMappedCharacters)
{
    const struct {
        const char* name;
        std::string bytes;
        std::u16string text;
    } kCases[] = {
        {"ascii, backslash and tilde stay", "a\\~[]", u"a\\~[]"},
        {"half-width katakana", "\xb1\xdf", u"\uff71\uff9f"},
        {"bytes iconv rejects", "\x80\xa0\xfd\xfe\xff", u"\u0080\uf8f0\uf8f1\uf8f2\uf8f3"},
        {"wave dash is full-width tilde", "\x81\x60", u"\uff5e"},
        {"katakana so, trail byte is backslash", "\x83\x5c", u"\u30bd"},
        {"trail byte is bracket", "\x83\x5b\x83\x5d", u"\u30bc\u30be"},
        {"kanji", "\x95\x5c\x8e\xa6", u"\u8868\u793a"},
        {"NEC row 13", "\x87\x40", u"\u2460"},
        {"user-defined area", "\xf0\x40\xf9\xfc", u"\ue000\ue757"},
        {"NUL inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fromCp932(c.bytes), c.text);
        EXPECT_EQ(toCp932(c.text), c.bytes);
    }
}

TEST(Cp932, DecoderNeverFailsAndKeepsLineBreaks)
{
    // Decoding only, since U+30FB has a code of its own and would not encode to these bytes. A
    // byte that cannot be a trail byte is not swallowed: 0x83 CR LF "x" gives four characters. A
    // pair in the valid range is taken whole even when unmapped, so 0x85 0x40 "z" gives two.
    const struct {
        const char* name;
        std::string bytes;
        std::u16string text;
    } kCases[] = {
        {"lead byte before CR LF", "\x83\r\nx", u"\u30fb\r\nx"},
        {"lead byte before LF", "\x95\nx", u"\u30fb\nx"},
        {"lead byte at end", "ab\x83", u"ab\u30fb"},
        {"lead byte before ASCII below trail range", "\x83 1", u"\u30fb 1"},
        {"lead byte before DEL", "\x83\x7f", u"\u30fb\u007f"},
        {"lead byte before 0xFD", "\x83\xfd", u"\u30fb\uf8f1"},
        {"valid but unmapped pair is one character", "\x85\x40z", u"\u30fbz"},
        {"unmapped pair with bracket trail", "\xeb\x5d]", u"\u30fb]"},
        {"empty", "", u""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fromCp932(c.bytes), c.text);
    }
}

TEST(Cp932, EncoderPrefersTheCodesWindowsWrites)
{
    // Characters with more than one code: JIS X 0208 first, then NEC row 13,
    // then the IBM extensions, the NEC-selected IBM rows 0xED/0xEE last.
    const struct {
        const char* name;
        std::u16string text;
        std::string bytes;
    } kCases[] = {
        {"approximately equal: JIS over NEC", u"\u2252", "\x81\xe0"},
        {"because: JIS over NEC and IBM", u"\u2235", "\x81\xe6"},
        {"not sign: JIS over IBM", u"\uffe2", "\x81\xca"},
        {"roman one: NEC over IBM", u"\u2160", "\x87\x54"},
        {"small roman one: IBM over NEC-selected", u"\u2170", "\xfa\x40"},
        {"kanji in both IBM areas", u"\u7e8a", "\xfa\x5c"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toCp932(c.text), c.bytes);
        EXPECT_EQ(fromCp932(c.bytes), c.text);
    }
    // The NEC-selected code is still read, though the encoder writes 0xFA 0x5C for the same
    // character; these bytes therefore do not survive a round trip.
    EXPECT_EQ(fromCp932("\xed\x40"), u"\u7e8a");
}

TEST(Cp932, UnrepresentableCharactersBecomeQuestionMarks)
{
    const struct {
        const char* name;
        std::u16string text;
        std::string bytes;
    } kCases[] = {
        {"accented latin", u"caf\u00e9", "caf?"},
        {"wave dash U+301C", u"\u301c", "?"},
        {"surrogate pair is one character", u"a\U0001F600b", "a?b"},
        {"lone high surrogate", u"a\xd800", "a?"},
        {"lone low surrogate", u"\xdc00z", "?z"},
    };
    // U+1F600 takes two UTF-16 units but gives a single "?", while a surrogate without its partner
    // gives one by itself.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toCp932(c.text), c.bytes);
    }
}

TEST(Cp932, EveryEncodableCharacterRoundTrips)
{
    int encodable = 0;
    // The counter is wider than 16 bits because a char16_t would wrap to 0 after 0xFFFF and the
    // loop would not end.
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::u16string text(1, static_cast<char16_t>(c));
        const std::string bytes = toCp932(text);
        // A lone "?" marks a character without a code, except for U+003F, whose real code it is.
        if (bytes == "?" && c != u'?')
            continue;
        ++encodable;
        // The trip starts from the character, not the bytes, because several codes may decode to
        // one character.
        ASSERT_EQ(fromCp932(bytes), text) << "U+" << std::hex << static_cast<unsigned>(c);
    }
    // Every distinct character that code page 932 decodes to, U+0000 aside:
    // 9,401, as counted with Python's cp932 codec over all single bytes and pairs.
    EXPECT_EQ(encodable, 9401);
}

} // namespace
