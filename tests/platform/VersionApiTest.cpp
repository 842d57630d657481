/*
 * Checks that GetFileVersionInfoSizeA, GetFileVersionInfoA and VerQueryValueA find, copy and open
 * the version block of PE files. Fixtures are read into byte vectors, and small little-endian
 * helpers inspect or patch them. PeLayout and LanguagesLayout first turn the headers of an
 * unpatched fixture into file offsets; a table row then changes a fresh copy at those offsets, the
 * copy goes into a temporary folder, and the calls run on that file. Expected values come either
 * from the numbers in the resource scripts or from the fixture's own bytes, so the fixtures and
 * the tables must change together.
 */
#include "platform/VersionApi.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The fixtures are linked at build time from tests/data/pe/*.rc.
std::string fixture(const std::string& name)
{
    return std::string(NUVIK_PE_FIXTURE_DIR) + "/" + name;
}

// A file that cannot be opened gives an empty vector rather than an error; the failure then shows
// up in the caller, for example when blockOffset finds no key or a bounds-checked read throws.
Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes only the first count bytes, which must not exceed bytes.size(). Truncating on open
// matters because the tests reuse one path: a shorter file must not keep the tail of the longer
// one before it. The stream closes on return, so a query made next sees the whole content.
void writeBytes(const std::string& path, const Bytes& bytes, std::size_t count)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(count));
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    writeBytes(path, bytes, bytes.size());
}

// Reads little-endian, low byte first: the bytes 34 12 give 0x1234. The at() calls throw on an
// offset outside the file, so a wrong layout ends the test instead of reading stray memory.
std::uint16_t get16(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

// Each half is widened to 32 bits before the shift; a 16-bit value would be promoted to signed
// int, which cannot hold 0xFFFF << 16.
std::uint32_t get32(const Bytes& b, std::size_t at)
{
    return std::uint32_t{get16(b, at)} | (std::uint32_t{get16(b, at + 2)} << 16);
}

// Takes 32 bits and keeps the low 16, so callers can pass a computed sum or a count without
// casting it.
void put16(Bytes& b, std::size_t at, std::uint32_t value)
{
    b.at(at) = static_cast<std::uint8_t>(value & 0xFF);
    b.at(at + 1) = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// Low half first, the mirror of get32: 0xFEEF04BE is stored as BE 04 EF FE.
void put32(Bytes& b, std::size_t at, std::uint32_t value)
{
    put16(b, at, value & 0xFFFF);
    put16(b, at + 2, value >> 16);
}

// Where the version block sits in a file: found by its UTF-16 key
// "VS_VERSION_INFO", which follows the 6-byte block header.
std::size_t blockOffset(const Bytes& file)
{
    // The key is plain ASCII, so each UTF-16 unit is its character code followed by a zero byte.
    const std::u16string key = u"VS_VERSION_INFO";
    Bytes pattern;
    for (char16_t c : key) {
        pattern.push_back(static_cast<std::uint8_t>(c));
        pattern.push_back(0);
    }
    // Takes the first match, so in a fixture with several version resources the result is just
    // whichever block lies first in the file. ASSERT cannot be used in a function that returns a
    // value; a missing key therefore records a failure and still returns an offset, 6 bytes before
    // the end of the file.
    const auto found = std::search(file.begin(), file.end(), pattern.begin(), pattern.end());
    EXPECT_NE(found, file.end());
    return static_cast<std::size_t>(found - file.begin()) - 6;
}

std::string versionText(std::uint32_t ms, std::uint32_t ls)
{
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." +
           std::to_string(ls >> 16) + "." + std::to_string(ls & 0xFFFF);
}

// The defaulted comparison is what lets EXPECT_EQ compare whole std::optional<Versions> values,
// with nullopt standing for a file whose version cannot be read.
struct Versions {
    std::string file;
    std::string product;
    bool operator==(const Versions&) const = default;
};

// What the file display texts do with a path: size, zero-filled buffer, read,
// root block of at least 52 bytes, copy out.
std::optional<Versions> queryVersions(const std::string& path)
{
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
    if (size == 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> buffer(size, 0);
    void* root = nullptr;
    UINT length = 0;
    // The order counts: the query may only look at a buffer that was filled, and length is only
    // meaningful once the query has succeeded. The last test guards the fixed 52-byte copy below
    // against a shorter root value.
    if (GetFileVersionInfoA(path.c_str(), 0, size, buffer.data()) == 0 ||
        VerQueryValueA(buffer.data(), "\\", &root, &length) == 0 || length < 52) {
        return std::nullopt;
    }
    // 13 words of 4 bytes are the 52 bytes of VS_FIXEDFILEINFO. Words 0 and 1 are the signature
    // and structure version, 2 and 3 the file version, 4 and 5 the product version.
    std::array<std::uint32_t, 13> info{};
    RtlMoveMemory(info.data(), root, 52);
    return Versions{versionText(info[2], info[3]), versionText(info[4], info[5])};
}

// Gives each test a folder of its own, so the fixed file names used by the tests cannot collide
// between tests or between test processes running at once.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX inside the string itself, so the pattern has to be a
        // modifiable std::string. m_folder is set only after that succeeded; otherwise it stays
        // empty and TearDown has nothing to remove.
        std::string pattern = (fs::temp_directory_path() / "nuvik-version-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string path(const std::string& name) const { return (m_folder / name).string(); }

private:
    fs::path m_folder;
};

using VersionApiTest = TempFolder;

TEST(VersionApi, ReadsTheVersionsOfPeFiles)
{
    // Four different numbers per version reveal swapped words or halves, and 40000 and 65535
    // reveal a signed 16-bit reading. In allBits every bit is set, which reveals a lost or masked
    // one.
    const Versions distinct{"1.2.3.4", "40000.1.65535.7"};
    const Versions allBits{"65535.65535.65535.65535", "65535.65535.65535.65535"};
    // The numbers each script gives its version resource with the id 1 in
    // Japanese (tests/data/pe/languages.rc) or neutral (neutral.rc).
    const Versions japanese{"4.1.1.0", "4.1.1.1"};
    const Versions neutral{"1.0.0.0", "1.0.0.1"};
    const struct {
        const char* name;
        std::optional<Versions> expected;
    } kCases[] = {
        {"version32.dll", distinct},
        {"version64.dll", distinct},
        {"allbits32.exe", allBits},
        {"allbits64.exe", allBits},
        // Only a version resource named by a string, beside other types.
        {"named32.dll", std::nullopt},
        {"named64.dll", std::nullopt},
        {"noversion32.dll", std::nullopt},
        {"noversion64.dll", std::nullopt},
        // The id 1 in German, US English and Japanese, beside a string name
        // and the id 2: the Japanese one.
        {"languages32.dll", japanese},
        {"languages64.dll", japanese},
        // Neutral beside US English and Japanese: neutral.
        {"neutral32.dll", neutral},
        {"neutral64.dll", neutral},
        // Only the id 2.
        {"otherid32.dll", std::nullopt},
        {"otherid64.dll", std::nullopt},
    };
    // Each name appears as a 32-bit and a 64-bit file because the two optional headers differ in
    // length, which moves the data directories.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(queryVersions(fixture(c.name)), c.expected);
    }
}

// Compares the copy with the bytes of the fixture itself, located by searching for the key and not
// by walking the resource tree, so the expected bytes do not depend on the lookup under test.
TEST(VersionApi, CopiesTheBlockAsItStandsInTheFile)
{
    for (const char* name : {"version32.dll", "version64.dll"}) {
        SCOPED_TRACE(name);
        const Bytes file = readBytes(fixture(name));
        const std::size_t at = blockOffset(file);
        // The block starts with its own total length as a 16-bit word, which is also the size the
        // API has to report.
        const std::uint16_t length = get16(file, at);

        // Starts at a nonzero value so that the check for 0 proves the call wrote to it.
        DWORD handle = 0xDEADBEEF;
        ASSERT_EQ(GetFileVersionInfoSizeA(fixture(name).c_str(), &handle), length);
        EXPECT_EQ(handle, 0U);

        Bytes buffer(length, 0);
        ASSERT_NE(GetFileVersionInfoA(fixture(name).c_str(), 0, length, buffer.data()), 0);
        EXPECT_EQ(buffer, Bytes(file.begin() + static_cast<std::ptrdiff_t>(at),
                                file.begin() + static_cast<std::ptrdiff_t>(at + length)));

        // The fixed file info follows the 38 bytes of header and key, 32-bit aligned.
        void* root = nullptr;
        UINT rootLength = 0;
        ASSERT_NE(VerQueryValueA(buffer.data(), "\\", &root, &rootLength), 0);
        // The result points into the caller's buffer and is no separate copy, so it lives only as
        // long as that buffer. 6 bytes of header and 32 of key with terminator make 38, rounded up
        // to a multiple of 4 gives 40.
        EXPECT_EQ(root, buffer.data() + 40);
        EXPECT_EQ(rootLength, 52U);
    }
}

// Covers paths that exist but hold no PE file, of several kinds, and one name, "missing", that is
// never created. Both calls must report failure by returning 0.
TEST_F(VersionApiTest, FilesThatAreNotPeFilesHaveNoBlock)
{
    writeBytes(path("text.txt"), Bytes{'h', 'e', 'l', 'l', 'o', '\r', '\n'});
    writeBytes(path("empty"), Bytes{});
    writeBytes(path("mz-only.exe"), Bytes{'M', 'Z'});
    fs::create_directory(path("folder"));
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);

    // A named pipe must not block the caller waiting for a writer.
    for (const char* name : {"text.txt", "empty", "mz-only.exe", "folder", "missing", "pipe"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetFileVersionInfoSizeA(path(name).c_str(), nullptr), 0U);
        Bytes buffer(256, 0);
        EXPECT_EQ(GetFileVersionInfoA(path(name).c_str(), 0, 256, buffer.data()), 0);
    }
    EXPECT_EQ(GetFileVersionInfoSizeA(nullptr, nullptr), 0U);
}

// A short buffer is no error as long as a 6-byte block header fits: the copy is cut and its length
// word lowered to match, so a later query can tell from the copy alone whether the root value is
// complete. With 92 bytes the value ends exactly at 40 + 52 and is found; with 91 it is not.
TEST(VersionApi, BufferShorterThanTheBlockHoldsAConsistentStart)
{
    const std::string path = fixture("version64.dll");
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
    // Ensures that the 91 and 92 byte rows really cut the block short.
    ASSERT_GT(size, 100U);
    const Bytes file = readBytes(path);
    const std::size_t at = blockOffset(file);

    const struct {
        const char* name;
        DWORD length;
        bool filled;
        std::size_t copied;   // bytes written into the buffer
        bool rootFound;
    } kCases[] = {
        {"larger than the block", size + 16, true, size, true},
        {"exactly the block", size, true, size, true},
        // 40 bytes of header and key plus the 52 of the root value.
        {"just the root value", 92, true, 92, true},
        {"one byte short of the root value", 91, true, 91, false},
        {"a header", 6, true, 6, false},
        {"less than a header", 5, false, 0, false},
        {"nothing", 0, false, 0, false},
    };
    constexpr std::uint8_t kGuard = 0xA5;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The buffer is larger than any length passed, at most size + 16, so a write past the
        // stated length lands in guard bytes and is noticed instead of corrupting memory.
        Bytes buffer(size + 32, kGuard);
        ASSERT_EQ(GetFileVersionInfoA(path.c_str(), 0, c.length, buffer.data()) != 0, c.filled);
        EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(c.copied),
                                buffer.end(), [](std::uint8_t b) { return b == kGuard; }));
        // A refused call must have left the whole buffer untouched, as just checked; there is no
        // copied header to look at.
        if (!c.filled) {
            continue;
        }
        // The copy's own length never claims more than the buffer holds.
        EXPECT_EQ(get16(buffer, 0), c.copied);
        // The comparison skips the first two bytes because the length word is the one part of the
        // copy that may differ from the file: in the 91-byte row it reads 91 instead of the
        // block's full length.
        EXPECT_TRUE(std::equal(buffer.begin() + 2, buffer.begin() + static_cast<std::ptrdiff_t>(c.copied),
                               file.begin() + static_cast<std::ptrdiff_t>(at + 2)));
        void* root = nullptr;
        UINT length = 0;
        EXPECT_EQ(VerQueryValueA(buffer.data(), "\\", &root, &length) != 0, c.rootFound);
    }
}

// Damages one field at a time in a good block. Offset 0 holds the block length, 2 the value
// length, 6 to 35 the key, 36 its terminator and 40 the signature of the fixed info. Lowering the
// length to 91 leaves the value ending at 92 outside the block. VerQueryValueA is given no buffer
// size, so a new row must not set a length beyond the vector.
TEST(VersionApi, QueriesOnlyAWellFormedRootBlock)
{
    const std::string path = fixture("version32.dll");
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
    ASSERT_GT(size, 92U);
    Bytes good(size, 0);
    ASSERT_NE(GetFileVersionInfoA(path.c_str(), 0, size, good.data()), 0);

    const struct {
        const char* name;
        const char* subBlock;
        std::function<void(Bytes&)> change;
        std::optional<UINT> rootLength; // nullopt: not found
    } kCases[] = {
        {"the root block", "\\", [](Bytes&) {}, 52},
        {"a string value", "\\StringFileInfo\\041104B0\\FileVersion", [](Bytes&) {}, std::nullopt},
        {"the translation", "\\VarFileInfo\\Translation", [](Bytes&) {}, std::nullopt},
        {"an empty name", "", [](Bytes&) {}, std::nullopt},
        {"a slash", "/", [](Bytes&) {}, std::nullopt},
        // A short value is handed out as it is; the caller needs 52 bytes.
        {"short root value", "\\", [](Bytes& b) { put16(b, 2, 20); }, 20},
        {"no root value", "\\", [](Bytes& b) { put16(b, 2, 0); }, std::nullopt},
        {"root value past the block", "\\", [](Bytes& b) { put16(b, 0, 91); }, std::nullopt},
        {"block too short for a value", "\\", [](Bytes& b) { put16(b, 0, 43); }, std::nullopt},
        {"other key", "\\", [](Bytes& b) { b[6] = 'W'; }, std::nullopt},
        {"key without its terminator", "\\", [](Bytes& b) { b[36] = 'X'; }, std::nullopt},
        {"wrong signature", "\\", [](Bytes& b) { put32(b, 40, 0xFEEF04BE); }, std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each row works on its own copy, so no change carries over into the next one.
        Bytes block = good;
        c.change(block);
        void* root = nullptr;
        UINT length = 0;
        const bool found = VerQueryValueA(block.data(), c.subBlock, &root, &length) != 0;
        ASSERT_EQ(found, c.rootLength.has_value());
        if (found) {
            EXPECT_EQ(root, block.data() + 40);
            EXPECT_EQ(length, *c.rootLength);
        }
    }

    // One null argument per call, the others valid, so each check stands for exactly one argument.
    void* root = nullptr;
    UINT length = 0;
    EXPECT_EQ(VerQueryValueA(nullptr, "\\", &root, &length), 0);
    EXPECT_EQ(VerQueryValueA(good.data(), nullptr, &root, &length), 0);
    EXPECT_EQ(VerQueryValueA(good.data(), "\\", nullptr, &length), 0);
    EXPECT_EQ(VerQueryValueA(good.data(), "\\", &root, nullptr), 0);
}

// Tries every prefix of the file, from empty to complete. The size may be reported only from the
// prefix of at + length bytes on, which contains the last byte of the block; one byte less must
// give 0. What follows the block in the file is not needed for it to be found.
TEST_F(VersionApiTest, TruncatedFilesHaveNoBlockUntilItIsWhole)
{
    for (const char* name : {"version32.dll", "version64.dll"}) {
        SCOPED_TRACE(name);
        const Bytes file = readBytes(fixture(name));
        const std::size_t at = blockOffset(file);
        const std::uint16_t length = get16(file, at);
        const std::string cut = path("cut.dll");
        for (std::size_t size = 0; size <= file.size(); ++size) {
            SCOPED_TRACE(size);
            writeBytes(cut, file, size);
            const DWORD expected = size >= at + length ? length : 0;
            ASSERT_EQ(GetFileVersionInfoSizeA(cut.c_str(), nullptr), expected);
        }
    }
}

// Offsets into a well-formed fixture with a single resource type, found by
// walking its headers (the fixture is trusted; the test patches it).
struct PeLayout {
    // Follows the headers to the single version block in the order in which they refer to each
    // other, so the assignments cannot be rearranged. It reads fixture bytes before patching; the
    // stored offsets then stay valid for the patched copies, which keep their size.
    explicit PeLayout(const Bytes& b)
    {
        // The 32-bit word at 0x3C of the DOS header is the file offset of the PE signature.
        nt = get32(b, 0x3C);
        // 4 bytes of signature and 20 of COFF header come before the optional header.
        optional = nt + 24;
        // The magic 0x20B means PE32+, whose fixed part is 112 bytes; that of PE32 is 96. The data
        // directories follow, 8 bytes each.
        directories = optional + (get16(b, optional) == 0x20B ? 112 : 96);
        resourceEntry = directories + 2 * 8;
        const std::uint32_t resourceRva = get32(b, resourceEntry);
        // The section table starts where the optional header ends, and its length is the field at
        // nt + 20. The section count is at nt + 6.
        const std::size_t sections = optional + get16(b, nt + 20);
        for (std::size_t i = 0; i < get16(b, nt + 6); ++i) {
            const std::size_t header = sections + i * 40;
            const std::uint32_t va = get32(b, header + 12);
            // Turns the tree's RVA into a file offset through the section that contains it. In a
            // header, offset 8 is the virtual size, 12 the address and 20 the file position: RVA
            // 0x3010 in a section at 0x3000 stored at 0x800 gives 0x810. With no match
            // resourceSection stays 0, which no real section header can have.
            if (resourceRva >= va && resourceRva < va + get32(b, header + 8)) {
                resourceSection = header;
                tree = get32(b, header + 20) + (resourceRva - va);
            }
        }
        // A resource directory is a 16-byte header followed by 8-byte entries, each a name or id
        // and then an offset. The first entry is taken at each level.
        typeEntry = tree + 16;
        // The top bit of an entry's offset marks a subdirectory and is masked off; the rest counts
        // from the start of the tree, not of the file. 0x80000018 leads to tree + 0x18.
        nameDirectory = tree + (get32(b, typeEntry + 4) & 0x7FFFFFFF);
        nameEntry = nameDirectory + 16;
        languageDirectory = tree + (get32(b, nameEntry + 4) & 0x7FFFFFFF);
        languageEntry = languageDirectory + 16;
        // No mask here: a language entry leads to data, so its top bit is clear.
        dataEntry = tree + get32(b, languageEntry + 4);
        block = blockOffset(b);
    }

    std::size_t nt = 0;            // "PE\0\0" and the COFF header
    std::size_t optional = 0;      // optional header
    std::size_t directories = 0;   // first data directory
    std::size_t resourceEntry = 0; // data directory 2: resource tree (RVA, size)
    // File offset of the section's 40-byte header, not of its data; the rows patch sizes and
    // addresses in it.
    std::size_t resourceSection = 0;
    std::size_t tree = 0;          // root directory of the resource tree
    std::size_t typeEntry = 0;     // the root's entry for type 16
    std::size_t nameDirectory = 0;
    std::size_t nameEntry = 0;
    std::size_t languageDirectory = 0;
    std::size_t languageEntry = 0;
    std::size_t dataEntry = 0;     // RVA and size of the block
    // Found by searching for the key, not through dataEntry.
    std::size_t block = 0;
};

// Each row damages a good file and says whether the version block must still be found. Size query
// and copy have to agree on it, since a caller may use either. Rows that expect true mark the
// tolerated deviations, so rejecting everything unusual would fail too.
TEST_F(VersionApiTest, HostileHeadersAndTreesAreRejected)
{
    using Patch = std::function<void(Bytes&, const PeLayout&)>;
    // In these rows, directories - 4 is the number of data directories, and offsets 12 and 14 of a
    // resource directory count the entries named by strings and those with ids. Cutting the
    // directories to 2 leaves out index 2, the resource tree.
    const struct {
        const char* name;
        Patch patch;
        bool found;
    } kCases[] = {
        {"unchanged", [](Bytes&, const PeLayout&) {}, true},
        {"no MZ", [](Bytes& b, const PeLayout&) { b[1] = 'Y'; }, false},
        {"new header past the end",
         [](Bytes& b, const PeLayout&) { put32(b, 0x3C, static_cast<std::uint32_t>(b.size())); },
         false},
        {"new header at 4 GiB", [](Bytes& b, const PeLayout&) { put32(b, 0x3C, 0xFFFFFFFC); },
         false},
        {"no PE signature", [](Bytes& b, const PeLayout& l) { b[l.nt + 1] = 'F'; }, false},
        {"unknown optional header",
         [](Bytes& b, const PeLayout& l) { put16(b, l.optional, 0x107); }, false},
        {"two data directories",
         [](Bytes& b, const PeLayout& l) { put32(b, l.directories - 4, 2); }, false},
        {"optional header ends inside the resource entry",
         [](Bytes& b, const PeLayout& l) {
             // Ends the optional header 7 bytes into the 8-byte resource entry, one byte short of
             // containing it.
             put16(b, l.nt + 20, static_cast<std::uint32_t>(l.resourceEntry + 7 - l.optional));
         },
         false},
        {"no resource tree", [](Bytes& b, const PeLayout& l) { put32(b, l.resourceEntry, 0); },
         false},
        {"resource tree of size 0",
         [](Bytes& b, const PeLayout& l) { put32(b, l.resourceEntry + 4, 0); }, false},
        {"resource tree outside every section",
         [](Bytes& b, const PeLayout& l) { put32(b, l.resourceEntry, 0x7FFF0000); }, false},
        {"resource tree at the last address",
         [](Bytes& b, const PeLayout& l) { put32(b, l.resourceEntry, 0xFFFFFFFF); }, false},
        {"no sections", [](Bytes& b, const PeLayout& l) { put16(b, l.nt + 6, 0); }, false},
        {"section table past the end",
         [](Bytes& b, const PeLayout& l) { put16(b, l.nt + 6, 0xFFFF); }, false},
        {"resource section's data past the end",
         [](Bytes& b, const PeLayout& l) {
             put32(b, l.resourceSection + 20, static_cast<std::uint32_t>(b.size()));
         },
         false},
        {"resource section's data at 4 GiB",
         [](Bytes& b, const PeLayout& l) { put32(b, l.resourceSection + 20, 0xFFFFFFF0); },
         false},
        {"resource section without file data",
         [](Bytes& b, const PeLayout& l) { put32(b, l.resourceSection + 16, 0); }, false},
        {"section reaching the end of the address space",
         [](Bytes& b, const PeLayout& l) {
             // The four values belong together: address plus size no longer fits in 32 bits
             // (0xFFFFF000 + 0xFFFFFFFF wraps to 0xFFFFEFFF), and the tree's RVA is moved to the
             // section's start so that the lookup meets this section.
             put32(b, l.resourceSection + 8, 0xFFFFFFFF);
             put32(b, l.resourceSection + 12, 0xFFFFF000);
             put32(b, l.resourceSection + 16, 0xFFFFFFFF);
             put32(b, l.resourceEntry, 0xFFFFF000);
         },
         false},
        // A virtual size of 0 stands for the raw size.
        {"section with virtual size 0",
         [](Bytes& b, const PeLayout& l) { put32(b, l.resourceSection + 8, 0); }, true},
        {"type named by a string",
         [](Bytes& b, const PeLayout& l) {
             // Moves the one entry from the id count to the string count. The total stays 1, so
             // only the kind of entry changes.
             put16(b, l.tree + 12, 1);
             put16(b, l.tree + 14, 0);
         },
         false},
        {"65535 named types",
         [](Bytes& b, const PeLayout& l) { put16(b, l.tree + 12, 0xFFFF); }, false},
        {"65535 types", [](Bytes& b, const PeLayout& l) { put16(b, l.tree + 14, 0xFFFF); },
         false},
        {"type entry holds data",
         [](Bytes& b, const PeLayout& l) {
             put32(b, l.typeEntry + 4, get32(b, l.typeEntry + 4) & 0x7FFFFFFF);
         },
         false},
        {"type directory is the root",
         [](Bytes& b, const PeLayout& l) { put32(b, l.typeEntry + 4, 0x80000000); }, false},
        {"name directory points at itself",
         [](Bytes& b, const PeLayout& l) {
             // The name entry now leads back to its own directory. Where the language directory is
             // expected, the same entry is read again, and it leads to a subdirectory instead of
             // data.
             put32(b, l.nameEntry + 4, get32(b, l.typeEntry + 4));
         },
         false},
        {"language entry points back at the root",
         [](Bytes& b, const PeLayout& l) { put32(b, l.languageEntry + 4, 0x80000000); }, false},
        {"empty name directory",
         [](Bytes& b, const PeLayout& l) {
             put16(b, l.nameDirectory + 12, 0);
             put16(b, l.nameDirectory + 14, 0);
         },
         false},
        {"data entry outside the tree",
         [](Bytes& b, const PeLayout& l) { put32(b, l.languageEntry + 4, 0x7FFFFFF0); }, false},
        {"data outside every section",
         [](Bytes& b, const PeLayout& l) { put32(b, l.dataEntry, 0x7FFF0000); }, false},
        {"data wrapping the address space",
         [](Bytes& b, const PeLayout& l) { put32(b, l.dataEntry, 0xFFFFFFF0); }, false},
        {"data of size 4 GiB",
         [](Bytes& b, const PeLayout& l) { put32(b, l.dataEntry + 4, 0xFFFFFFFF); }, false},
        {"data shorter than its block",
         [](Bytes& b, const PeLayout& l) {
             // One byte less than the block claims for itself, so the data entry no longer covers
             // the block.
             put32(b, l.dataEntry + 4, get16(b, l.block) - 1U);
         },
         false},
        {"version resource with the id 2",
         [](Bytes& b, const PeLayout& l) { put32(b, l.nameEntry, 2); }, false},
        {"version resource named by a string",
         [](Bytes& b, const PeLayout& l) {
             put16(b, l.nameDirectory + 12, 1);
             put16(b, l.nameDirectory + 14, 0);
         },
         false},
        {"65535 names", [](Bytes& b, const PeLayout& l) { put16(b, l.nameDirectory + 14, 0xFFFF); },
         false},
        {"65535 named languages",
         [](Bytes& b, const PeLayout& l) { put16(b, l.languageDirectory + 12, 0xFFFF); }, false},
        {"65535 languages",
         [](Bytes& b, const PeLayout& l) { put16(b, l.languageDirectory + 14, 0xFFFF); }, false},
        {"empty language directory",
         [](Bytes& b, const PeLayout& l) { put16(b, l.languageDirectory + 14, 0); }, false},
        // The only language is taken whatever it is.
        {"language named by a string",
         [](Bytes& b, const PeLayout& l) {
             put16(b, l.languageDirectory + 12, 1);
             put16(b, l.languageDirectory + 14, 0);
             put32(b, l.languageEntry, 0x80000000);
         },
         true},
        {"block of length 0", [](Bytes& b, const PeLayout& l) { put16(b, l.block, 0); }, false},
        {"block shorter than a header",
         [](Bytes& b, const PeLayout& l) { put16(b, l.block, 5); }, false},
    };
    for (const char* name : {"version32.dll", "version64.dll"}) {
        const Bytes good = readBytes(fixture(name));
        // The offsets are worked out once from the unpatched file; after a patch the walk could
        // lead elsewhere or throw.
        const PeLayout layout(good);
        ASSERT_NE(layout.resourceSection, 0U);
        const std::string patched = path("patched.dll");
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(name) + ": " + c.name);
            Bytes bytes = good;
            c.patch(bytes, layout);
            writeBytes(patched, bytes);
            const DWORD size = GetFileVersionInfoSizeA(patched.c_str(), nullptr);
            EXPECT_EQ(size != 0, c.found);
            // 0x10000 is more than a 16-bit block length can express, so a failed copy can never
            // be due to the buffer's size.
            Bytes buffer(0x10000, 0);
            EXPECT_EQ(GetFileVersionInfoA(patched.c_str(), 0, 0x10000, buffer.data()) != 0,
                      c.found);
        }
    }
}

// The fixture linked from tests/data/pe/languages.rc: its version resources
// name directory (a string name, the id 1, the id 2) and the language
// directory of the id 1 (0x0407, 0x0409, 0x0411, in that order).
struct LanguagesLayout {
    explicit LanguagesLayout(const Bytes& b) : pe(b)
    {
        // pe follows the first name entry, here the string name, so the ids 1 and 2 are the next
        // two entries, 8 bytes apart. For the same reason pe.languageDirectory belongs to the
        // string name and the one of the id 1 is found separately.
        idOne = pe.nameEntry + 8;
        idTwo = pe.nameEntry + 16;
        languageDirectory = pe.tree + (get32(b, idOne + 4) & 0x7FFFFFFF);
    }
    std::size_t languageEntry(std::size_t i) const { return languageDirectory + 16 + 8 * i; }

    PeLayout pe;
    std::size_t idOne = 0;
    std::size_t idTwo = 0;
    std::size_t languageDirectory = 0;
};

// The file versions that languages.rc gives the id 1 in each of its three
// languages, in the tree's order, and the id 2.
constexpr const char* kLanguageFileVersions[] = {"7.0.0.7", "9.0.0.9", "4.1.1.0"};
constexpr const char* kIdTwoFileVersion = "2.2.2.2";

// The rows together fix an order of preference: neutral (0), Japanese (0x0411), US English
// (0x0409), the user default tag (0x0400), the first of the others, and the system default tag
// (0x0800) last. Among equals the earlier entry wins. Several rows put the preferred language
// last, so that simply taking the first entry fails.
TEST_F(VersionApiTest, TakesTheLanguageAsTheResourceLoaderDoes)
{
    constexpr std::uint32_t kNamed = 0x80000000;
    const struct {
        const char* name;
        std::array<std::uint32_t, 3> languages; // the three entries' names, in order
        std::uint16_t named;                    // how many of them count as string names
        std::uint16_t ids;                      // how many as ids after those
        std::size_t taken;                      // entry whose block is read
    } kCases[] = {
        {"as linked: Japanese after German and US English", {0x0407, 0x0409, 0x0411}, 0, 3, 2},
        {"neutral before Japanese and US English", {0x0411, 0x0409, 0x0000}, 0, 3, 2},
        {"Japanese before US English", {0x0409, 0x0411, 0x0407}, 0, 3, 1},
        {"US English before the others", {0x0407, 0x040C, 0x0409}, 0, 3, 2},
        {"US English before the user default tag", {0x0400, 0x0407, 0x0409}, 0, 3, 2},
        {"the user default tag is not neutral", {0x0400, 0x0407, 0x0411}, 0, 3, 2},
        {"the user default tag before any other", {0x0407, 0x0400, 0x040C}, 0, 3, 1},
        {"Japanese without a sublanguage is any other", {0x0011, 0x0407, 0x0409}, 0, 3, 2},
        {"the first of the others", {0x040C, 0x0407, 0x0804}, 0, 3, 0},
        {"the system default tag after any other", {0x0800, 0x0800, 0x040C}, 0, 3, 2},
        {"the system default tag when nothing else is there", {0x0800, 0x0800, 0x0800}, 0, 3, 0},
        {"the first of two neutral ones", {0x0407, 0x0000, 0x0000}, 0, 3, 1},
        {"a language named by a string is any other", {kNamed, 0x0407, 0x0800}, 1, 2, 0},
        {"a string name never matches an id", {kNamed | 0x0411, 0x0407, 0x0409}, 1, 2, 2},
        {"the one language there is", {0x040C, 0x0000, 0x0000}, 0, 1, 0},
    };
    const Bytes good = readBytes(fixture("languages64.dll"));
    const LanguagesLayout layout(good);
    // The rows rely on this shape: three id entries and no string names, with Japanese third,
    // matching the order of kLanguageFileVersions.
    ASSERT_EQ(get16(good, layout.languageDirectory + 12), 0);
    ASSERT_EQ(get16(good, layout.languageDirectory + 14), 3);
    ASSERT_EQ(get32(good, layout.languageEntry(2)), 0x0411U);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        for (std::size_t i = 0; i < c.languages.size(); ++i) {
            put32(bytes, layout.languageEntry(i), c.languages[i]);
        }
        // The counts decide how entries are read. With 0 and 1, as in the last row, the second and
        // third entries are still in the file but no longer belong to the directory, so their
        // neutral tag must not win.
        put16(bytes, layout.languageDirectory + 12, c.named);
        put16(bytes, layout.languageDirectory + 14, c.ids);
        const std::string patched = path("patched.dll");
        writeBytes(patched, bytes);
        const auto versions = queryVersions(patched);
        ASSERT_TRUE(versions.has_value());
        EXPECT_EQ(versions->file, kLanguageFileVersions[c.taken]);
    }
}

TEST_F(VersionApiTest, ReadsTheVersionResourceWithTheIdOneOnly)
{
    const struct {
        const char* name;
        std::function<void(Bytes&, const LanguagesLayout&)> patch;
        std::optional<std::string> fileVersion;
    } kCases[] = {
        {"as linked", [](Bytes&, const LanguagesLayout&) {}, kLanguageFileVersions[2]},
        {"the id 1 renamed 3",
         [](Bytes& b, const LanguagesLayout& l) { put32(b, l.idOne, 3); }, std::nullopt},
        {"the id 1 after the id 3",
         [](Bytes& b, const LanguagesLayout& l) {
             // The directory now lists 3 before 1, so the search must go on past a larger id. The
             // entry renamed to 1 still leads to the block of the former id 2, hence that version
             // is expected.
             put32(b, l.idOne, 3);
             put32(b, l.idTwo, 1);
         },
         kIdTwoFileVersion},
        // The ids are the entries after those named by a string.
        {"a 1 among the string names",
         [](Bytes& b, const LanguagesLayout& l) {
             // The first entry holds the number 1 but is counted among the string names, so it
             // must not match. The real id 1 is renamed so that no other entry can.
             put32(b, l.pe.nameEntry, 1);
             put32(b, l.idOne, 3);
         },
         std::nullopt},
        {"the id 1 leads to data, not to its languages",
         [](Bytes& b, const LanguagesLayout& l) {
             put32(b, l.idOne + 4, get32(b, l.idOne + 4) & 0x7FFFFFFF);
         },
         std::nullopt},
    };
    const Bytes good = readBytes(fixture("languages32.dll"));
    const LanguagesLayout layout(good);
    ASSERT_EQ(get32(good, layout.idOne), 1U);
    ASSERT_EQ(get32(good, layout.idTwo), 2U);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        c.patch(bytes, layout);
        const std::string patched = path("patched.dll");
        writeBytes(patched, bytes);
        const auto versions = queryVersions(patched);
        // Fatal on a mismatch, because the comparison below dereferences both optionals after
        // testing only one.
        ASSERT_EQ(versions.has_value(), c.fileVersion.has_value());
        if (versions) {
            EXPECT_EQ(versions->file, *c.fileVersion);
        }
    }
}

} // namespace
