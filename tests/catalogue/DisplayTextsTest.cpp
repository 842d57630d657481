/*
 * Checks the texts shown for a file: its name, size, date, attributes and versions. The first
 * tests feed plain values to the formatting functions through tables of cases. The later ones call
 * the functions that take a path, on files and folders made in a temporary folder and on prepared
 * executables, so they also cover how the values are read and what a missing file gives.
 */
#include "catalogue/DisplayTexts.h"

#include "platform/Utf8.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using catalogue::GetFileNamePart;

// Only "/" separates, and a path without one gives empty text, not the path itself. The byte 0x5C
// is the backslash in ASCII, so a search over code page 932 bytes could split the two characters
// of the last case.
TEST(FileNamePart, TakesTextAfterLastSeparator)
{
    const struct {
        const char* name;
        std::u16string_view path;
        std::u16string_view expected;
    } kCases[] = {
        {"ordinary path", u"/usr/share/notepad.exe", u"notepad.exe"},
        {"backslash is an ordinary character", u"/data/dir\\sub\\file.txt", u"dir\\sub\\file.txt"},
        {"no separator", u"file.txt", u""},
        {"ends in separator", u"/media/usb/", u""},
        {"root", u"/", u""},
        {"empty path", u"", u""},
        // U+30BD and U+8868 hold the byte 0x5C in code page 932.
        {"so and hyo stay whole", u"/x/\u30bd\u8868.txt", u"\u30bd\u8868.txt"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileNamePart(c.path), c.expected);
    }
}

// Ties go to the even number: 512 bytes are 0.5 KB and give 0, 1536 are 1.5 and give 2, 2560 are
// 2.5 and give 2. Each unit is rounded from the byte count: 524289 bytes are just over half a
// megabyte and give 1MB, while the rounded 512KB would give 0.
TEST(SizeText, RoundsQuotientsHalfToEven)
{
    const struct {
        std::int64_t length;
        std::u16string_view expected;
    } kCases[] = {
        {0, u"0B / 0KB / 0MB / 0GB"},
        {512, u"512B / 0KB / 0MB / 0GB"},
        {513, u"513B / 1KB / 0MB / 0GB"},
        {1536, u"1536B / 2KB / 0MB / 0GB"},
        {2560, u"2560B / 2KB / 0MB / 0GB"},
        {524289, u"524289B / 512KB / 1MB / 0GB"},
        {1234567, u"1234567B / 1206KB / 1MB / 0GB"},
        {536870912, u"536870912B / 524288KB / 512MB / 0GB"},
        {2147483647, u"2147483647B / 2097152KB / 2048MB / 2GB"},
        // Past the signed 32-bit range the true length shows.
        {2147483648, u"2147483648B / 2097152KB / 2048MB / 2GB"},
        {5368709120, u"5368709120B / 5242880KB / 5120MB / 5GB"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(catalogue::sizeText(c.length), c.expected);
    }
}

// Two characters each are taken from positions 0, 3, 6, 9, 12 and 15, whatever they are. A
// four-digit year therefore shifts "1/" into the month, and a one-digit hour takes its colon
// along. Text that ends early leaves the later fields empty, but their marks remain.
TEST(DateText, TakesFixedPositions)
{
    const struct {
        std::u16string_view standard;
        std::u16string_view expected;
    } kCases[] = {
        {u"01/07/01 19:05:03", u"01年07月01日19時05分03秒"},
        {u"2001/07/01 19:05:03", u"20年1/月7/日1 時9:分5:秒"},
        {u"01/07/01 9:05:03", u"01年07月01日9:時5:分3秒"},
        {u"01/07/01", u"01年07月01日時分秒"},
        {u"", u"年月日時分秒"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(platform::toUtf8(c.standard));
        EXPECT_EQ(catalogue::dateText(c.standard), c.expected);
    }
}

// The value 32 alone has tabs and a trailing blank that its name lacks in combinations. Combined
// names come in a fixed order, folder, read-only, hidden, archive, and bits without a name follow
// as a decimal number: 160 is 32 plus 128.
TEST(AttributeText, FiveValuesHaveOwnTextsOthersNameTheirBits)
{
    const struct {
        std::uint32_t value;
        std::u16string_view expected;
    } kCases[] = {
        {0, u"通常のファイル"},
        {2, u"隠しファイル"},
        {4, u"システムファイル"},
        {16, u"フォルダ"},
        {32, u"\t\tアーカイブ "},
        {1, u"読み取り専用"},
        {33, u"読み取り専用・アーカイブ"},
        {34, u"隠し・アーカイブ"},
        {35, u"読み取り専用・隠し・アーカイブ"},
        {17, u"フォルダ・読み取り専用"},
        {48, u"フォルダ・アーカイブ"},
        {128, u"128"},
        {160, u"アーカイブ・128"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(catalogue::attributeText(c.value), c.expected);
    }
}

class FileTexts : public ::testing::Test {
protected:
    // Only the length of the content matters to these tests; the path is returned in the UTF-16
    // form that the functions take.
    std::u16string write(const std::string& name, std::size_t bytes)
    {
        testsupport::writeFile(m_dir / name, std::string(bytes, 'x'));
        return platform::fromUtf8((m_dir / name).string());
    }

    testsupport::TempFolder m_temp{"nuvik-texts"};
    // Refers to the path held by m_temp, so it has to be declared after it: members are
    // initialised in declaration order.
    const std::filesystem::path& m_dir = m_temp.path();
};

TEST_F(FileTexts, TextFileHasSizeDateArchiveAndNoVersion)
{
    const auto path = write("notes.txt", 1536);
    EXPECT_EQ(catalogue::GetSizeText(path), u"1536B / 2KB / 0MB / 0GB");
    const auto date = catalogue::GetDateText(path);
    // Six two-digit fields and six marks make 18. The date itself depends on when the test runs,
    // so only its length is checked.
    EXPECT_EQ(date.size(), 18u) << platform::toUtf8(date);
    EXPECT_EQ(catalogue::GetAttributeText(path), u"\t\tアーカイブ ");
    const auto versions = catalogue::GetVersionTexts(path);
    EXPECT_EQ(versions.file, u"・・・・・・・・");
    EXPECT_EQ(versions.product, u"・・・・・・・・");
}

TEST_F(FileTexts, FolderHasFolderTextAndNoVersion)
{
    const auto folder = platform::fromUtf8(m_dir.string());
    EXPECT_EQ(catalogue::GetAttributeText(folder), u"フォルダ");
    EXPECT_EQ(catalogue::GetVersionTexts(folder).file, u"・・・・・・・・");
}

// The file is never created. Size, date and attributes turn into empty text, not "0B" or the text
// for an ordinary file, while the version keeps its row of dots.
TEST_F(FileTexts, VanishedFileGivesEmptyTextsAndNoVersion)
{
    const auto path = platform::fromUtf8((m_dir / "gone.bin").string());
    EXPECT_EQ(catalogue::GetSizeText(path), u"");
    EXPECT_EQ(catalogue::GetDateText(path), u"");
    EXPECT_EQ(catalogue::GetAttributeText(path), u"");
    EXPECT_EQ(catalogue::GetVersionTexts(path).product, u"・・・・・・・・");
}

// The same versions are expected from the first two files. Parts such as 40000 and 65535 exceed
// the signed 16-bit range, so they show that each part is read as unsigned.
TEST(VersionTexts, PeFilesShowFileAndProductVersions)
{
    const struct {
        const char* file;
        std::u16string_view fileVersion;
        std::u16string_view productVersion;
    } kCases[] = {
        {"version32.dll", u"1.2.3.4", u"40000.1.65535.7"},
        {"version64.dll", u"1.2.3.4", u"40000.1.65535.7"},
        {"allbits64.exe", u"65535.65535.65535.65535", u"65535.65535.65535.65535"},
        {"noversion64.dll", u"・・・・・・・・", u"・・・・・・・・"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        // The folder comes from a macro that the build has to define as a string literal.
        const auto texts = catalogue::GetVersionTexts(
            platform::fromUtf8(std::string(NUVIK_PE_FIXTURE_DIR) + "/" + c.file));
        EXPECT_EQ(texts.file, c.fileVersion);
        EXPECT_EQ(texts.product, c.productVersion);
    }
}

} // namespace
