#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One change of a profile's bytes made by ProfileDocument::setValue: the bytes
// [pos, pos + erase) are replaced by insert.
struct ProfileSplice {
    std::size_t pos = 0;
    std::size_t erase = 0;
    std::string insert;
    std::size_t section = 0; // the section changed, or the index a new one takes
    bool addsSection = false;
};

// The bytes of a profile file (code page 932, any line ends) with an index of
// its sections. Lines before the first section belong to no section. Names
// are compared with blanks around them dropped and A to Z folded, whole
// characters only; of sections or keys that share a name the first one counts,
// for reads and for writes. Every byte the index does not touch is kept as it
// is, so a write changes only the lines it must.
class ProfileDocument {
public:
    ProfileDocument() = default;
    explicit ProfileDocument(std::string bytes);

    const std::string& bytes() const { return m_bytes; }

    // Whether the line "[" + section + "]" that setValue writes reads back as
    // section. Not for a name that holds "]" and ends in a lead byte without
    // its trail byte: that lead byte takes the closing "]" as its trail byte,
    // and the line reads as the name up to the "]" inside it, as on Windows.
    static bool headerReadsBack(std::string_view section);
    // Whether a section of that name is there.
    bool hasSection(std::string_view section) const { return find(section) != nullptr; }

    // The key's value with blanks around it and one pair of matching quotes
    // removed; nullopt when the section or the key is missing.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;

    // Section names in file order, each name once, as first spelt.
    std::vector<std::string_view> sectionNames() const;
    // The section's key names in file order, each once; empty when missing.
    std::vector<std::string_view> keyNames(std::string_view section) const;
    // The section's lines as "key=value" with the values as value() reads them.
    std::vector<std::string> sectionLines(std::string_view section) const;

    // The splice that stores value under key (the key added at the end of its
    // section, the section at the end of the file, written with CRLF, the
    // value quoted when it begins or ends with a blank or a quote); nullopt
    // when the file already says exactly that.
    std::optional<ProfileSplice> setValue(std::string_view section, std::string_view key,
                                          std::string_view value) const;
    // Applies a splice from setValue and keeps the index up to date without
    // parsing the file again.
    void apply(const ProfileSplice& splice);

    // The bytes without the key's lines in the section, or without every
    // section of that name; nullopt when there is nothing to remove.
    std::optional<std::string> withoutKey(std::string_view section, std::string_view key) const;
    std::optional<std::string> withoutSection(std::string_view section) const;

private:
    struct Section {
        std::size_t header; // start of the "[name]" line
        std::size_t body;   // start of the line after it
        std::size_t end;    // start of the next section's line, or the end of the file
        std::size_t name;   // the trimmed name inside the brackets: its start
        std::size_t nameLength;
        std::uint64_t hash; // of the folded name
        bool first;         // the first section of its name
    };

    const Section* find(std::string_view section) const;
    std::string_view nameOf(const Section& s) const { return {m_bytes.data() + s.name, s.nameLength}; }
    // Name and value of each key of the section, the first of each name.
    std::vector<std::pair<std::string_view, std::string_view>>
    distinctKeys(std::string_view section) const;
    void index();
    // Adds the section whose "[" line starts at header (the first non-blank
    // byte of the line is at bracket).
    void addSection(std::size_t header, std::size_t bracket);
    // Puts m_sections[i] into m_slots when it is the first of its name.
    void addToSlots(std::size_t i);
    void rebuildSlots();

    // The bytes are held once: sections hold offsets into them and the hash
    // of their folded names, and m_slots (open addressing, a power of two
    // in size, at most half full) holds the index + 1 of the first section
    // of each name.
    std::string m_bytes;
    std::vector<Section> m_sections;
    std::vector<std::uint32_t> m_slots;
    std::size_t m_names = 0;
};

} // namespace platform
