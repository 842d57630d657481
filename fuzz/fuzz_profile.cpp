// Reads the input as a profile file through every read function, then writes
// a key into its first section and into a new one, once as one batch, once as
// separate writes and once as separate writes each on a fresh parse of the
// file, and checks that all give the same bytes, that both keys read back and
// that every other section reads back as before.

#include "platform/ProfileApi.h"
#include "platform/ProfileStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Sections = std::map<std::string, std::vector<std::string>>;

const std::string& profilePath()
{
    static const std::string path = [] {
        // Memory-backed where there is one: the writes flush to disk.
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "nuvik-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        static std::string folder = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return pattern + "/fuzz.ini";
    }();
    return path;
}

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Items of a list by its returned count, empty items included.
std::vector<std::string> items(const std::string& buffer, DWORD n)
{
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < n;) {
        const std::size_t end = buffer.find('\0', pos);
        check(end != std::string::npos && end < n);
        out.push_back(buffer.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

Sections snapshot(const char* path, std::size_t room)
{
    std::string buffer(room, '\x7f');
    const auto size = static_cast<DWORD>(room);
    Sections sections;
    for (const std::string& name :
         items(buffer, GetPrivateProfileSectionNamesA(buffer.data(), size, path))) {
        if (name.find('\0') != std::string::npos)
            continue;
        std::string lines(room, '\x7f');
        sections[name] =
            items(lines, GetPrivateProfileSectionA(name.c_str(), lines.data(), size, path));
    }
    return sections;
}

// Equal but for the case of A to Z (the names compared here are ASCII).
bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool sameKey(const std::string& line, const std::string& key)
{
    return sameName(line.substr(0, line.find('=')), key);
}

std::vector<std::string>& sectionOf(Sections& sections, const std::string& name)
{
    for (auto& [listed, lines] : sections) {
        if (sameName(listed, name))
            return lines;
    }
    return sections[name];
}

void expectSet(std::vector<std::string>& lines, const std::string& key, const std::string& value)
{
    for (std::string& line : lines) {
        if (sameKey(line, key)) {
            line = line.substr(0, line.find('=') + 1) + value;
            return;
        }
    }
    lines.push_back(key + "=" + value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = profilePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const char* file = path.c_str();
    const std::size_t room = 2 * size + 64;
    Sections expected = snapshot(file, room);

    // Small buffers cut values and lists.
    char small[7];
    const char* first = expected.empty() ? "" : expected.begin()->first.c_str();
    for (DWORD n = 0; n <= sizeof small; ++n) {
        GetPrivateProfileStringA(first, "Doc", "default value", small, n, file);
        GetPrivateProfileStringA(nullptr, nullptr, nullptr, small, n, file);
        GetPrivateProfileStringA(first, nullptr, nullptr, small, n, file);
        GetPrivateProfileSectionA(first, small, n, file);
        GetPrivateProfileSectionNamesA(small, n, file);
    }
    GetPrivateProfileIntA(first, "x", -1, file);

    const std::string value = " a \"quoted\" memo ";
    const std::string firstSection = expected.empty() ? std::string() : expected.begin()->first;
    const bool intoFirst = !expected.empty() && !sameName(firstSection, "fuzz new");
    // A NUL byte in a name splits it into several items of the list, which
    // then name other sections or none: a write into an item that names no
    // section may be refused (its header would not read back). A write into
    // a section of the file must go in.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool hasNul = input.find('\0') != std::string_view::npos;
    const bool mustWriteFirst =
        intoFirst && (!hasNul || platform::loadProfile(path)->hasSection(firstSection));
    const auto restoreInput = [&] {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    };
    // A copy of the file renamed over it: no copy the store keeps matches it,
    // so the next write starts from a fresh parse.
    const auto replaceByCopy = [&] {
        const std::string copy = path + ".copy";
        {
            const std::string bytes = readAll(path);
            std::ofstream out(copy, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        check(std::rename(copy.c_str(), file) == 0);
    };
    // The writes one action makes; a batch of them, and separate writes on
    // the kept copy or on fresh parses, must give the same bytes. Returns
    // whether the write into the first section went in.
    const auto writeAll = [&](bool freshParses) {
        check(WritePrivateProfileStringA("fuzz new", "Doc", value.c_str(), file) != 0);
        if (!intoFirst)
            return false;
        if (freshParses)
            replaceByCopy();
        const bool written = WritePrivateProfileStringA(firstSection.c_str(), "Key", "v", file) != 0;
        check(written || !mustWriteFirst);
        return written;
    };
    bool writtenInBatch = false;
    {
        platform::ProfileBatch batch(path);
        writtenInBatch = writeAll(false);
        check(batch.commit());
    }
    const std::string batched = readAll(path);
    for (const bool freshParses : {false, true}) {
        restoreInput();
        check(writeAll(freshParses) == writtenInBatch);
        check(readAll(path) == batched);
    }
    expectSet(sectionOf(expected, "fuzz new"), "Doc", value);
    if (writtenInBatch)
        expectSet(expected[firstSection], "Key", "v");
    // Lists of names split at NUL bytes name other sections or none: compare
    // only files without NUL.
    if (!hasNul)
        check(snapshot(file, room + 256) == expected);
    return 0;
}
