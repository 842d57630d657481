#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace catalogue {

inline constexpr std::size_t kNameListSlots = 10000;

// The catalogued file names: 10,000 slots, the empty text marking a free slot.
using NameTable = std::array<std::u16string, kNameListSlots>;

// The process-wide table, free in every slot at start.
extern NameTable NameList;

// Stores name in the lowest-numbered free slot and returns that slot; nothing
// is stored, and -1 returned, when every slot holds a name. Storing the empty
// name leaves the slot free.
int addName(NameTable& table, std::u16string_view name);

} // namespace catalogue
