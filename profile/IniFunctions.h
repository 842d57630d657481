#pragma once

#include <cstdint>
#include <string>

namespace profile {

// The program's profile: the executable's folder, "/", its base name and
// ".ini". The executable's path is read once per run.
std::u16string GetIniPath();

// The stored integer of strKey in strSection, or lngDefault when the key is
// missing. Text is cut at its first NUL and converted to code page 932.
std::int32_t GetIniInteger(std::u16string strSection, std::u16string strKey,
                           std::int32_t lngDefault);

// The stored value of strKey in strSection, or strDefault when the key is
// missing; either comes back cut to its first 127 bytes in code page 932 (a
// double-byte character split by the cut is dropped). An empty stored value is
// returned as empty text.
std::u16string GetIniString(std::u16string strSection, std::u16string strKey,
                            std::u16string strDefault);

// Writes strValue as the value of strKey in strSection; an empty value is
// stored as an empty value. True when the profile was written. The first
// write of a run that fails for the file (not for a line break) is reported
// through reportFailedWrite.
bool SetIniString(std::u16string strSection, std::u16string strKey, std::u16string strValue);

// Says once per run on standard error that the profile cannot be written, so
// that a user who started the program from a terminal learns why nothing is
// kept; later calls say nothing.
void reportFailedWrite();

} // namespace profile
