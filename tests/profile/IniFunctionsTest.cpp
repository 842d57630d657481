/*
 * Exercises the profile read and write functions against a real file on disk. The fixture points
 * the executable path at a fresh temporary folder, so the functions, which take no file name, work
 * on the Nuvik.ini in it. Tests write through SetIniString and then compare either the value read
 * back or the raw bytes of the file. Since a new fixture is built for each test, no profile
 * carries over to the next.
 */
#include "profile/IniFunctions.h"

#include "platform/Utf8.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using profile::GetIniInteger;
using profile::GetIniPath;
using profile::GetIniString;
using profile::SetIniString;

class IniFunctions : public ::testing::Test {
protected:
    fs::path profilePath() const { return m_exe.path() / "Nuvik.ini"; }

    // Overrides the executable path while it lives and clears the override before its folder is
    // removed, so tests may set other paths without restoring them.
    testsupport::ExecutableFolder m_exe{"nuvik-inifunctions"};
};

TEST_F(IniFunctions, PathIsBesideTheExecutable)
{
    EXPECT_EQ(GetIniPath(), platform::fromUtf8(profilePath().string()));
    // The extension is replaced, or added where there is none: Nuvik gives Nuvik.ini, Cat.bin
    // gives Cat.ini.
    platform::overrideExecutablePath("/Nuvik");
    EXPECT_EQ(GetIniPath(), u"/Nuvik.ini");
    platform::overrideExecutablePath("/opt/tools/Cat.bin");
    EXPECT_EQ(GetIniPath(), u"/opt/tools/Cat.ini");
}

TEST_F(IniFunctions, NoFileGivesDefaultsAndFirstWriteCreatesIt)
{
    EXPECT_EQ(GetIniInteger(u"Locate", u"x", 7), 7);
    EXPECT_EQ(GetIniString(u"Locate", u"x", u"none"), u"none");
    // The reads above must not have created the file.
    EXPECT_FALSE(fs::exists(profilePath()));
    EXPECT_TRUE(SetIniString(u"Locate", u"x", u"-600"));
    EXPECT_EQ(testsupport::readFile(profilePath()), "[Locate]\r\nx=-600\r\n");
    EXPECT_EQ(GetIniInteger(u"locate", u"X", 0), -600);
    EXPECT_EQ(GetIniInteger(u"Locate", u"x", 0), -600);
}

TEST_F(IniFunctions, ReadsComeBackCutTo127Bytes)
{
    const std::u16string ascii127(127, u'a');
    // 70 characters make 140 bytes. 63 of them fill 126, and the 64th would need bytes 127 and
    // 128, one past the cut, so it is dropped whole.
    const std::u16string kana70(70, u'ア');  // two bytes each in code page 932
    const struct {
        const char* name;
        std::u16string stored;
        std::u16string expected;
    } kCases[] = {
        {"127 single-byte characters come back whole", ascii127, ascii127},
        {"128 come back as the first 127", ascii127 + u"b", ascii127},
        {"double-byte text keeps its whole characters", kana70, kana70.substr(0, 63)},
        {"empty value reads as empty, not as the default", u"", u""},
        {"leading blanks and quotes survive", u"  \"quoted\" ", u"  \"quoted\" "},
        {"archive text with tabs survives", u"\t\tアーカイブ ", u"\t\tアーカイブ "},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetIniString(u"s", u"k", c.stored));
        EXPECT_EQ(GetIniString(u"s", u"k", u"default"), c.expected);
    }
    // A default takes the same road as a stored value.
    EXPECT_EQ(GetIniString(u"s", u"missing", ascii127 + u"cut"), ascii127);
}

TEST_F(IniFunctions, EmptyNamesAreOrdinaryNames)
{
    ASSERT_TRUE(SetIniString(u"a", u"k", u"1"));
    ASSERT_TRUE(SetIniString(u"b", u"k", u"2"));
    // An empty section or key is a name that is not there, never a request
    // for the list of sections or keys.
    EXPECT_EQ(GetIniString(u"", u"k", u"none"), u"none");
    EXPECT_EQ(GetIniString(u"a", u"", u"none"), u"none");
    ASSERT_TRUE(SetIniString(u"", u"", u"empty names"));
    EXPECT_EQ(GetIniString(u"", u"", u"none"), u"empty names");
    EXPECT_EQ(GetIniString(u"a", u"k", u""), u"1");
}

TEST_F(IniFunctions, TextEndsAtItsFirstNul)
{
    // The explicit lengths 8 and 6 carry the text behind the NUL into the strings; a plain literal
    // would end there by itself.
    ASSERT_TRUE(SetIniString(std::u16string(u"sec\0tion", 8), u"k", std::u16string(u"va\0lue", 6)));
    EXPECT_EQ(GetIniString(u"sec", u"k", u""), u"va");
}

TEST_F(IniFunctions, UnwritableFolderFailsAndKeepsTheFile)
{
    ASSERT_TRUE(SetIniString(u"s", u"k", u"old"));
    fs::permissions(m_exe.path(), fs::perms::owner_read | fs::perms::owner_exec
                                      | fs::perms::group_read | fs::perms::group_exec
                                      | fs::perms::others_read | fs::perms::others_exec);
    // The check hands back one bool because, under root, it runs in a child process whose failed
    // expectations would not reach this one.
    EXPECT_TRUE(testsupport::runAsOrdinaryUser([] {
        return !SetIniString(u"s", u"k", u"new") && !SetIniString(u"t", u"k", u"new")
            && GetIniString(u"s", u"k", u"") == u"old";
    }));
    EXPECT_EQ(testsupport::readFile(profilePath()), "[s]\r\nk=old\r\n");
}

} // namespace
