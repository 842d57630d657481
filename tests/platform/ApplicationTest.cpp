/*
 * Checks how paths beside the executable are built: its folder, one separator, its name without
 * the extension, then the extension asked for. The overridden executable path is state that both
 * tests share, so each clears it before it ends.
 */
#include "platform/Application.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Application, SiblingPathJoinsFolderBaseNameAndExtension)
{
    const struct {
        const char* name;
        std::string exe;
        std::u16string_view extension;
        std::u16string expected;
    } kCases[] = {
        {"ordinary folder", "/opt/tools/Nuvik", u".ini", u"/opt/tools/Nuvik.ini"},
        {"root folder gets no doubled separator", "/Nuvik", u".ini", u"/Nuvik.ini"},
        {"other base name", "/opt/tools/Cat.bin", u".dat", u"/opt/tools/Cat.dat"},
        // U+30BD is 0x83 0x5C in code page 932: its trail byte is no separator.
        {"folder ending in so", "/opt/\xe3\x82\xbd/Nuvik", u".ini", u"/opt/\u30bd/Nuvik.ini"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        platform::overrideExecutablePath(c.exe);
        EXPECT_EQ(platform::appSiblingPath(c.extension), c.expected);
    }
    // An empty path ends the override; without this the last case's path would still stand when
    // the next test asks for the real base name.
    platform::overrideExecutablePath({});
}

TEST(Application, RealExecutableHasFolderAndBaseName)
{
    // Holds only while the test binary itself is named platform_tests.
    EXPECT_EQ(platform::appBaseName(), "platform_tests");
    EXPECT_FALSE(platform::appFolder().empty());
    const std::string real = platform::appFolder() + "/platform_tests.ini";
    EXPECT_EQ(platform::appSiblingNativePath(".ini"), real);
    // An override and its end bring the real executable's paths back.
    platform::overrideExecutablePath("/opt/tools/Cat.bin");
    EXPECT_EQ(platform::appSiblingNativePath(".ini"), "/opt/tools/Cat.ini");
    platform::overrideExecutablePath({});
    EXPECT_EQ(platform::appSiblingNativePath(".ini"), real);
    // This variant returns UTF-16, so the expected UTF-8 path is converted before comparing.
    EXPECT_EQ(platform::appSiblingPath(u".dat"), platform::fromUtf8(platform::appFolder() + "/platform_tests.dat"));
}

} // namespace
