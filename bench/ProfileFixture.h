#pragma once

#include <filesystem>
#include <string>

namespace bench {

// A folder under the system's temporary folder, removed with everything in it
// when the object goes.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Section name (code page 932) of record index of a generated profile: a file
// name, every tenth one Japanese, some of those with the trail bytes 0x5B or
// 0x5C ("ソ" is 0x83 0x5C).
std::string recordName(int index);

// The text of one file record: "[name]" and the keys Pass, Name, Size, Date,
// Type, Ver, Sei and Doc with values like those the program stores, CRLF.
std::string recordText(int index);

// A profile of records records (about 270 bytes each: 10,000 make about
// 2.7 MB), written to path.
void writeProfileFile(const std::filesystem::path& path, int records);

} // namespace bench
