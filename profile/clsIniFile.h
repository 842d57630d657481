#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace profile {

// One profile file (FileName, a native path as UTF-16) and one current section
// of it (Section). Every operation that touches the file is one call of a
// profile function on the file as FileName names it at that moment; texts go
// to it in code page 932 (a character it cannot represent becomes "?"), and an
// empty text goes as an empty string. Nothing of the file is kept.
class clsIniFile {
public:
    // FileName and Section start empty.
    clsIniFile() = default;

    // The names of all sections of the file, through a 32,767-byte buffer.
    // After n >= 1 names strSection holds exactly those n; when there is none
    // (no file, no section) it is left untouched. Returns n.
    std::int32_t EmnumSection(std::vector<std::u16string>& strSection) const;

    // The lines "key=value" of the current section, under the same rules as
    // EmnumSection.
    std::int32_t EnumSectionString(std::vector<std::u16string>& strSectionString) const;

    // The two properties: a setter stores a copy, a getter returns one, and
    // neither checks the value or touches the file.
    void FileName(const std::u16string& strNewFileName);
    void Section(const std::u16string& strNewValue);
    std::u16string Section() const;
    std::u16string FileName() const;

    // Removes strKey from the current section; reports nothing.
    void DeleteKeyName(const std::u16string& strKey) const;

    // Removes the section strSection with all its keys. When strSection is
    // empty it is set to the current section's name, and that section is
    // removed. Section itself is unchanged; nothing is reported.
    void DeleteSection(std::u16string& strSection) const;
    // Removes the current section.
    void DeleteSection() const;

    // Writes strValue (an empty one as an empty value) under strKey in the
    // current section; true when the profile function reports success.
    bool SetString(const std::u16string& strKey, const std::u16string& strValue) const;

    // The value of strKey in the current section, at most 32,766 bytes of it
    // in code page 932; strDefault when the key is missing or its value empty.
    std::u16string GetString(const std::u16string& strKey,
                             const std::u16string& strDefault = std::u16string{}) const;

    // The value of strKey read as a decimal integer; lngDefault, widened with
    // its sign, when the section or the key is missing.
    std::int32_t GetInteger(const std::u16string& strKey, std::int16_t lngDefault = 0) const;

private:
    friend struct clsIniFileAccess;

    // Stores in strItems the runs of strText that end in U+0000, from the
    // start up to the first empty run; text after the last U+0000 is no item.
    // Resizes strItems to exactly the items found, and leaves it untouched
    // when there is none. Returns the count.
    static std::int32_t SplitNullList(std::vector<std::u16string>& strItems,
                                      const std::u16string& strText);

    std::u16string m_fileName;
    std::u16string m_section;
};

} // namespace profile
