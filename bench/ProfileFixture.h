#pragma once

#include <filesystem>
#include <string>

namespace bench {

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

// The floor for a replacing write: bytes put in a new file in the same folder,
// flushed, renamed over path, and the folder flushed. False when a step fails.
bool plainAtomicRewrite(const std::filesystem::path& path, const std::string& bytes);

// The profile functions reuse their parse of a file only once its last change
// is some milliseconds old; waiting that out makes a loop measure that state.
void letFileSettle();

} // namespace bench
