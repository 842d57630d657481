#pragma once

#include "platform/WinTypes.h"

#include <vector>

// All bytes of the embedded resource of type name lpType and number id (the
// file that the build embeds as ":/<lpType>/<id>"), indexed from 0. Empty
// when there is no such resource.
std::vector<BYTE> LoadResData(int id, const char* lpType);
