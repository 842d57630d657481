#pragma once

#include "platform/WinTypes.h"

// Stand-ins for the Windows profile functions, over files in the Windows
// profile (INI) format. Section, key, value and default are code page 932
// byte strings; lpFileName is a native (UTF-8) path. Names match without
// regard to case (A to Z). Each call looks at the file afresh; while a
// platform::ProfileBatch is open on the file, calls read and write its
// pending copy instead (see ProfileStore.h).

// Copies the value of lpKeyName in lpAppName (or lpDefault when missing, with
// the spaces at its end removed; a null lpDefault is "") into lpReturnedString, cut to nSize - 1 bytes and
// NUL-terminated; returns the bytes copied without the NUL. A null lpAppName
// lists section names, a null lpKeyName the section's key names, each
// NUL-terminated, the list ending in a second NUL.
DWORD GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                               const char* lpDefault, char* lpReturnedString,
                               DWORD nSize, const char* lpFileName);

// The key's value read as a decimal integer (optional sign, leading digits);
// nDefault when the key is missing.
UINT GetPrivateProfileIntA(const char* lpAppName, const char* lpKeyName, INT nDefault,
                           const char* lpFileName);

// Writes lpString as the value of lpKeyName in lpAppName, adding the key and
// the section as needed. A null lpString removes the key, a null lpKeyName the
// whole section. Returns non-zero on success, 0 when the file could not be
// written, an argument holds CR or LF, or the value would not read back: a
// key that begins with "[" or ";" or holds "=", or a missing section whose
// name holds "]" and ends in a lone lead byte (its header line would read as
// another name).
BOOL WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName,
                                const char* lpString, const char* lpFileName);

// The lines "key=value" of lpAppName, each NUL-terminated, the list ending in a
// second NUL; cut to fit nSize. Returns the bytes copied, the final NUL not
// counted.
DWORD GetPrivateProfileSectionA(const char* lpAppName, char* lpReturnedString, DWORD nSize,
                                const char* lpFileName);

// The names of all sections, each NUL-terminated, the list ending in a second
// NUL; cut to fit nSize. Returns the bytes copied, the final NUL not counted.
DWORD GetPrivateProfileSectionNamesA(char* lpszReturnBuffer, DWORD nSize,
                                     const char* lpFileName);
