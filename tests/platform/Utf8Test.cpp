/*
 * Checks that decoding to UTF-16 and encoding back returns the same bytes, even for malformed
 * input, and that the one lone surrogate tried outside the escapes is replaced instead.
 */
#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8, RoundTripsValidAndInvalidBytes)
{
    const struct {
        const char* name;
        std::string bytes;
        std::u16string text;
    } kCases[] = {
        {"ascii", "abc", u"abc"},
        {"japanese", "\xe3\x82\xbd\xe8\xa1\xa8", u"\u30bd\u8868"},
        {"astral", "\xf0\x9f\x98\x80", u"\U0001F600"},
        // Invalid bytes become U+DC00 + byte (surrogate escapes).
        {"lone continuation", "a\x80z", u"a\xdc80z"},
        {"latin1 byte", "\xe9t\xe9", u"\xdce9t\xdce9"},
        {"truncated sequence", "\xe3\x83", u"\xdce3\xdc83"},
        {"overlong slash", "\xc0\xaf", u"\xdcc0\xdcaf"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::fromUtf8(c.bytes), c.text);
        EXPECT_EQ(platform::toUtf8(c.text), c.bytes);
    }
}

TEST(Utf8, LoneSurrogateOutsideEscapeRangeBecomesReplacement)
{
    // Byte escapes start at U+DC80, so U+D800 stands for no byte and becomes U+FFFD, encoded as EF
    // BF BD.
    EXPECT_EQ(platform::toUtf8(u"a\xd800"), "a\xef\xbf\xbd");
}

} // namespace
