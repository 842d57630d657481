#include "platform/PeReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <vector>

namespace platform {
namespace {

constexpr std::uint16_t kDosMagic = 0x5A4D;         // "MZ"
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kMagicPe32 = 0x010B;
constexpr std::uint16_t kMagicPe32Plus = 0x020B;
constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kNewHeaderOffsetField = 0x3C;
constexpr std::size_t kSignatureAndCoffSize = 4 + 20;
constexpr std::size_t kDataDirectoriesPe32 = 96;
constexpr std::size_t kDataDirectoriesPe32Plus = 112;
constexpr std::size_t kDataDirectorySize = 8;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kResourceDirectoryHeaderSize = 16;
constexpr std::size_t kResourceEntrySize = 8;
constexpr std::size_t kResourceDataEntrySize = 16;
constexpr std::uint32_t kVersionResourceType = 16;
constexpr std::uint32_t kVersionResourceId = 1;
// Language ids: primary language in the low 10 bits, sublanguage above.
constexpr std::uint32_t kLanguageNeutral = 0x0000;
constexpr std::uint32_t kLanguageJapanese = 0x0411;
constexpr std::uint32_t kLanguageUsEnglish = 0x0409;
constexpr std::uint32_t kLanguageUserDefault = 0x0400;   // neutral, SUBLANG_DEFAULT
constexpr std::uint32_t kLanguageSystemDefault = 0x0800; // neutral, SUBLANG_SYS_DEFAULT
// In a resource directory entry: the name is a string (not an id), or the
// target is a further directory (not a data entry).
constexpr std::uint32_t kHighBit = 0x80000000U;

struct Section {
    std::uint32_t address;   // relative virtual address of its first byte
    std::uint32_t span;      // bytes both mapped and backed by the file
    std::uint32_t rawOffset; // file offset of its first byte
};

struct ResourceEntry {
    std::uint32_t name;
    std::uint32_t target;
};

// The entries of one resource directory: those named by a string come first,
// then those named by an id.
struct ResourceDirectory {
    std::vector<ResourceEntry> entries;
    std::size_t named = 0;
};

// The language that the resource loader takes when it is asked for no
// particular one, as Windows NT orders them: neutral, the user's language
// (Japanese on the systems this program was made for), US English, the user
// default tag, then any other, and the system default tag only when nothing
// else is there.
// A lower rank wins; among equal ranks the first in the directory.
int languageRank(const ResourceEntry& entry)
{
    if ((entry.name & kHighBit) != 0) {
        return 4; // a language named by a string is only ever "any other"
    }
    switch (entry.name) {
    case kLanguageNeutral: return 0;
    case kLanguageJapanese: return 1;
    case kLanguageUsEnglish: return 2;
    case kLanguageUserDefault: return 3;
    case kLanguageSystemDefault: return 5;
    default: return 4;
    }
}

// A PE file open on a descriptor: its sections and resource directory, read
// with bounded reads that are each checked against the file's length.
class PeFile {
public:
    PeFile(int fd, std::uint64_t fileSize) : m_fd(fd), m_fileSize(fileSize) {}

    bool loadHeaders();
    std::optional<VersionBlockPlace> versionBlock() const;

private:
    bool read(std::uint64_t offset, void* out, std::size_t size) const;
    std::optional<std::uint64_t> fileOffsetOf(std::uint64_t rva, std::uint64_t size) const;
    bool readResource(std::uint64_t offset, void* out, std::size_t size) const;
    std::optional<ResourceDirectory> directory(std::uint32_t offset) const;
    std::optional<std::uint32_t> subdirectoryOfId(std::uint32_t offset, std::uint32_t id) const;

    int m_fd;
    std::uint64_t m_fileSize;
    std::vector<Section> m_sections;
    std::uint32_t m_resourceRva = 0;
};

bool PeFile::read(std::uint64_t offset, void* out, std::size_t size) const
{
    if (offset > m_fileSize || size > m_fileSize - offset) {
        return false;
    }
    return readAt(m_fd, offset, out, size);
}

bool PeFile::loadHeaders()
{
    std::array<std::uint8_t, kDosHeaderSize> dos{};
    if (!read(0, dos.data(), dos.size()) || loadLe16(dos.data()) != kDosMagic) {
        return false;
    }
    const std::uint64_t ntOffset = loadLe32(dos.data() + kNewHeaderOffsetField);

    std::array<std::uint8_t, kSignatureAndCoffSize> nt{};
    if (!read(ntOffset, nt.data(), nt.size()) || loadLe32(nt.data()) != kPeSignature) {
        return false;
    }
    const std::uint16_t sectionCount = loadLe16(nt.data() + 6);
    const std::uint16_t optionalSize = loadLe16(nt.data() + 20);
    const std::uint64_t optionalOffset = ntOffset + kSignatureAndCoffSize;

    std::array<std::uint8_t, kDataDirectoriesPe32Plus + 3 * kDataDirectorySize> optional{};
    if (!read(optionalOffset, optional.data(), 2)) {
        return false;
    }
    std::size_t directories = 0;
    switch (loadLe16(optional.data())) {
    case kMagicPe32: directories = kDataDirectoriesPe32; break;
    case kMagicPe32Plus: directories = kDataDirectoriesPe32Plus; break;
    default: return false;
    }
    const std::size_t needed = directories + (kResourceDirectoryIndex + 1) * kDataDirectorySize;
    if (optionalSize < needed || !read(optionalOffset, optional.data(), needed)) {
        return false;
    }
    // The count of data directories is the field just before them.
    if (loadLe32(optional.data() + directories - 4) <= kResourceDirectoryIndex) {
        return false;
    }
    const std::uint8_t* resource =
        optional.data() + directories + kResourceDirectoryIndex * kDataDirectorySize;
    m_resourceRva = loadLe32(resource);
    if (m_resourceRva == 0 || loadLe32(resource + 4) == 0) {
        return false;
    }

    const std::size_t tableSize = std::size_t{sectionCount} * kSectionHeaderSize;
    const std::uint64_t tableOffset = optionalOffset + optionalSize;
    if (sectionCount == 0 || tableOffset > m_fileSize || tableSize > m_fileSize - tableOffset) {
        return false;
    }
    std::vector<std::uint8_t> table(tableSize);
    if (!read(tableOffset, table.data(), table.size())) {
        return false;
    }
    m_sections.reserve(sectionCount);
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const std::uint8_t* header = table.data() + i * kSectionHeaderSize;
        const std::uint32_t virtualSize = loadLe32(header + 8);
        const std::uint32_t rawSize = loadLe32(header + 16);
        // The loader maps VirtualSize bytes (all of the raw data when it is 0);
        // only the part that the file backs can be read from the file.
        const std::uint32_t span = virtualSize == 0 ? rawSize : std::min(virtualSize, rawSize);
        m_sections.push_back({loadLe32(header + 12), span, loadLe32(header + 20)});
    }
    return true;
}

std::optional<std::uint64_t> PeFile::fileOffsetOf(std::uint64_t rva, std::uint64_t size) const
{
    for (const Section& section : m_sections) {
        if (rva < section.address) {
            continue;
        }
        const std::uint64_t into = rva - section.address;
        if (into <= section.span && size <= section.span - into) {
            return std::uint64_t{section.rawOffset} + into;
        }
    }
    return std::nullopt;
}

// offset is relative to the start of the resource directory, as every offset
// inside the resource tree is.
bool PeFile::readResource(std::uint64_t offset, void* out, std::size_t size) const
{
    const auto place = fileOffsetOf(m_resourceRva + offset, size);
    return place && read(*place, out, size);
}

// Every entry of the directory at offset, each of its 8-byte records read
// within the tree's section; at most 2 x 65535 entries, bounded by the file.
std::optional<ResourceDirectory> PeFile::directory(std::uint32_t offset) const
{
    std::array<std::uint8_t, kResourceDirectoryHeaderSize> header{};
    if (!readResource(offset, header.data(), header.size())) {
        return std::nullopt;
    }
    ResourceDirectory result;
    result.named = loadLe16(header.data() + 12);
    const std::size_t count = result.named + loadLe16(header.data() + 14);
    std::vector<std::uint8_t> records(count * kResourceEntrySize);
    if (!readResource(std::uint64_t{offset} + kResourceDirectoryHeaderSize, records.data(),
                      records.size())) {
        return std::nullopt;
    }
    result.entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* record = records.data() + i * kResourceEntrySize;
        result.entries.push_back({loadLe32(record), loadLe32(record + 4)});
    }
    return result;
}

// The subdirectory of the directory's first entry named by the id; entries
// named by a string never match an id, however their offset reads.
std::optional<std::uint32_t> PeFile::subdirectoryOfId(std::uint32_t offset, std::uint32_t id) const
{
    const auto found = directory(offset);
    if (!found) {
        return std::nullopt;
    }
    const auto ids = found->entries.begin() + static_cast<std::ptrdiff_t>(found->named);
    const auto entry = std::find_if(ids, found->entries.end(),
                                    [id](const ResourceEntry& e) { return e.name == id; });
    if (entry == found->entries.end() || (entry->target & kHighBit) == 0) {
        return std::nullopt;
    }
    return entry->target & ~kHighBit;
}

// The tree has three levels (type, name, language) and this walk takes each
// level once, so a directory that points back at itself or at a parent ends it
// at the next level's check rather than looping. Windows' version functions
// ask for the version resource (type 16) with the id 1 only: a file whose
// version resource has another id or a string name has none.
std::optional<VersionBlockPlace> PeFile::versionBlock() const
{
    const auto names = subdirectoryOfId(0, kVersionResourceType);
    const auto languages = names ? subdirectoryOfId(*names, kVersionResourceId) : std::nullopt;
    const auto found = languages ? directory(*languages) : std::nullopt;
    if (!found || found->entries.empty()) {
        return std::nullopt;
    }
    const auto language =
        std::min_element(found->entries.begin(), found->entries.end(),
                         [](const ResourceEntry& a, const ResourceEntry& b) {
                             return languageRank(a) < languageRank(b);
                         });
    if ((language->target & kHighBit) != 0) {
        return std::nullopt;
    }

    std::array<std::uint8_t, kResourceDataEntrySize> data{};
    if (!readResource(language->target, data.data(), data.size())) {
        return std::nullopt;
    }
    // A data entry holds an address relative to the image, not to the tree.
    const std::uint32_t dataRva = loadLe32(data.data());
    const std::uint32_t dataSize = loadLe32(data.data() + 4);
    const auto offset = fileOffsetOf(dataRva, dataSize);
    std::array<std::uint8_t, 2> length{};
    if (!offset || dataSize < kVersionBlockHeaderSize || !read(*offset, length.data(), 2)) {
        return std::nullopt;
    }
    const std::uint16_t blockLength = loadLe16(length.data());
    // The two bytes just read lie inside the file, so the subtraction holds.
    if (blockLength < kVersionBlockHeaderSize || blockLength > dataSize ||
        blockLength > m_fileSize - *offset) {
        return std::nullopt;
    }
    return VersionBlockPlace{*offset, blockLength};
}

} // namespace

bool readAt(int fd, std::uint64_t offset, void* out, std::size_t size)
{
    auto* bytes = static_cast<std::uint8_t*>(out);
    while (size > 0) {
        if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
            return false;
        }
        const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        const auto count = static_cast<std::size_t>(got);
        bytes += count;
        offset += count;
        size -= count;
    }
    return true;
}

std::optional<VersionBlockPlace> findVersionBlock(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        return std::nullopt;
    }
    PeFile file(fd, static_cast<std::uint64_t>(info.st_size));
    if (!file.loadHeaders()) {
        return std::nullopt;
    }
    return file.versionBlock();
}

} // namespace platform
