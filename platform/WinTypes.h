#pragma once

#include <cstdint>

// The integer types of the Windows interfaces that platform/ stands in for.
using BOOL = std::int32_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
