#pragma once

#include "platform/WinTypes.h"

#include <cstddef>

// Stand-ins for the Windows version functions over the RT_VERSION resource of
// PE files (32- and 64-bit). lptstrFilename is a native (UTF-8) path. Any other
// file, or a malformed one, has no version block; a path that is no regular
// file (a folder, a named pipe, a socket, a device) has none and is not opened.

// Size in bytes of the file's version block (VS_VERSIONINFO), 0 when there is
// none or the file cannot be read. *lpdwHandle, when given, is set to 0.
DWORD GetFileVersionInfoSizeA(const char* lptstrFilename, DWORD* lpdwHandle);

// Copies up to dwLen bytes of the version block into lpData; non-zero on success.
BOOL GetFileVersionInfoA(const char* lptstrFilename, DWORD dwHandle, DWORD dwLen,
                         void* lpData);

// For lpSubBlock "\": points *lplpBuffer at the VS_FIXEDFILEINFO inside pBlock
// and sets *puLen to its size; non-zero when found. Other sub-blocks: 0.
BOOL VerQueryValueA(const void* pBlock, const char* lpSubBlock, void** lplpBuffer,
                    UINT* puLen);

void RtlMoveMemory(void* Destination, const void* Source, std::size_t Length);
