/*
 * Turns each request into one profile function call, with section, key and value going out in code
 * page 932, the path in UTF-8, and answers coming back as UTF-16. The stored path and section are
 * the only state, so they have to be set before the file is used. Both listing methods fill a
 * buffer with NUL-separated texts and share one splitter. Writing and both kinds of deletion use
 * the same function, told apart by which arguments are null.
 */
#include "profile/clsIniFile.h"

#include "platform/Cp932.h"
#include "platform/ProfileApi.h"
#include "platform/Utf8.h"

#include <algorithm>

namespace profile {
namespace {

constexpr DWORD kBufferSize = 32767;

} // namespace

std::int32_t clsIniFile::EmnumSection(std::vector<std::u16string>& strSection) const
{
    // Zero-filled, so a call that stores nothing leaves an empty first run, which SplitNullList
    // takes as no items.
    std::string buffer(kBufferSize, '\0');
    GetPrivateProfileSectionNamesA(buffer.data(), kBufferSize, platform::toUtf8(m_fileName).c_str());
    // The whole buffer is converted: the list ends in an empty item, and the
    // NULs behind it end the split within the buffer.
    return SplitNullList(strSection, platform::fromCp932(buffer));
}

std::int32_t clsIniFile::EnumSectionString(std::vector<std::u16string>& strSectionString) const
{
    std::string buffer(kBufferSize, '\0');
    GetPrivateProfileSectionA(platform::toCp932(m_section).c_str(), buffer.data(), kBufferSize,
                              platform::toUtf8(m_fileName).c_str());
    return SplitNullList(strSectionString, platform::fromCp932(buffer));
}

void clsIniFile::FileName(const std::u16string& strNewFileName)
{
    m_fileName = strNewFileName;
}

void clsIniFile::Section(const std::u16string& strNewValue)
{
    m_section = strNewValue;
}

std::u16string clsIniFile::Section() const
{
    return m_section;
}

std::u16string clsIniFile::FileName() const
{
    return m_fileName;
}

void clsIniFile::DeleteKeyName(const std::u16string& strKey) const
{
    // The null value is what removes the key; an empty string in its place would store an empty
    // value.
    WritePrivateProfileStringA(platform::toCp932(m_section).c_str(), platform::toCp932(strKey).c_str(),
                               nullptr, platform::toUtf8(m_fileName).c_str());
}

void clsIniFile::DeleteSection(std::u16string& strSection) const
{
    // The fallback name is written into the caller's string, so the caller can see which section
    // was meant.
    if (strSection.empty()) {
        strSection = m_section;
    }
    // A null key makes the function drop the whole section instead of one entry.
    WritePrivateProfileStringA(platform::toCp932(strSection).c_str(), nullptr, nullptr,
                               platform::toUtf8(m_fileName).c_str());
}

void clsIniFile::DeleteSection() const
{
    // The other overload takes a non-const reference, so it needs a named string; being empty, it
    // selects the current section.
    std::u16string current;
    DeleteSection(current);
}

bool clsIniFile::SetString(const std::u16string& strKey, const std::u16string& strValue) const
{
    return WritePrivateProfileStringA(platform::toCp932(m_section).c_str(),
                                      platform::toCp932(strKey).c_str(),
                                      platform::toCp932(strValue).c_str(),
                                      platform::toUtf8(m_fileName).c_str())
           != 0;
}

std::u16string clsIniFile::GetString(const std::u16string& strKey,
                                     const std::u16string& strDefault) const
{
    std::string buffer(kBufferSize, '\0');
    const DWORD stored = GetPrivateProfileStringA(
        platform::toCp932(m_section).c_str(), platform::toCp932(strKey).c_str(),
        platform::toCp932(strDefault).c_str(), buffer.data(), kBufferSize,
        platform::toUtf8(m_fileName).c_str());
    // The count cuts the bytes before they are converted, so double-byte
    // characters come back whole.
    buffer.resize(std::min<std::size_t>(stored, kBufferSize - 1));
    auto text = platform::fromCp932(buffer);
    // Only an empty stored value needs this fallback: for a missing key the function has already
    // put strDefault in the buffer.
    return text.empty() ? strDefault : text;
}

std::int32_t clsIniFile::GetInteger(const std::u16string& strKey, std::int16_t lngDefault) const
{
    // The function returns an unsigned number; the outer cast restores the sign, so a default of
    // -1 comes back as -1 and not 4294967295.
    return static_cast<std::int32_t>(GetPrivateProfileIntA(
        platform::toCp932(m_section).c_str(), platform::toCp932(strKey).c_str(),
        static_cast<INT>(lngDefault), platform::toUtf8(m_fileName).c_str()));
}

std::int32_t clsIniFile::SplitNullList(std::vector<std::u16string>& strItems,
                                       const std::u16string& strText)
{
    // For "a", NUL, "bc", NUL, NUL the items end at 1 and 4; the next search starts at 5 and finds
    // a NUL right there, so the count is 2.
    std::int32_t count = 0;
    std::size_t rest = 0;
    for (;;) {
        const auto nul = strText.find(u'\0', rest);
        if (nul == std::u16string::npos || nul == rest) {
            return count;
        }
        // The first item shrinks a longer old list to one entry, and later items grow it again, so
        // no earlier content survives behind the new items.
        strItems.resize(static_cast<std::size_t>(count) + 1);
        strItems[static_cast<std::size_t>(count)] = strText.substr(rest, nul - rest);
        rest = nul + 1;
        ++count;
    }
}

} // namespace profile
