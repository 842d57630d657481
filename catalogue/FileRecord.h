#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace catalogue {

// One profile section per catalogued file name; its keys, in the order in
// which a new record writes them, and the detail slot that each one shows
// (kMemoSlot for the memo).
struct RecordKey {
    std::u16string_view key;
    std::size_t slot;
};

inline constexpr std::size_t kMemoSlot = 7;

inline constexpr std::array<RecordKey, 8> kRecordKeys{{
    {u"Pass", 0},
    {u"Name", 1},
    {u"Size", 2},
    {u"Date", 3},
    {u"Type", 4},
    {u"Ver", 5},
    {u"Sei", 6},
    {u"Doc", kMemoSlot},
}};

inline constexpr std::u16string_view kNameKey = u"Name";

// The most bytes (code page 932) that a read of the profile gives back.
inline constexpr std::size_t kReadLimitBytes = 127;
inline constexpr std::u16string_view kMemoKey = u"Doc";

} // namespace catalogue
