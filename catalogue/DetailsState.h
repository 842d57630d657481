#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>

namespace catalogue {

inline constexpr std::size_t kDetailSlots = 7;

// Who put the memo's present text there: the program (cleared at a drop, a
// stored memo loaded) or the user (an edit in the memo box). Only a user's
// text is ever written back to the record.
enum class MemoSource { Program, User };

// What the window shows, as plain data that the window binds to its widgets.
struct DetailsState {
    // DetailSlot 0 to 6: full path, file name, size, date, attribute, file
    // version, product version.
    std::array<std::u16string, kDetailSlots> DetailSlot;
    // The profile section of the shown record: the dropped file's name part
    // or the listed name. The memo and "DEL" address it; it equals
    // DetailSlot 1 but for case, except where a stored name longer than the
    // read limit shows cut there. Empty while no record is shown.
    std::u16string recordName;
    std::u16string memo;
    MemoSource memoSource = MemoSource::Program;
    bool detailsPanelVisible = false;
    bool listPanelVisible = false;
    bool deleteButtonVisible = false;
    // False while the shown record is one the profile cannot hold (a file
    // name with a line break, or no name at all): nothing of it was stored,
    // and the memo box takes no typing, so that no memo looks stored.
    bool recordStorable = true;

    // Puts text into the memo as the program's own, which is never written back.
    void setMemoFromProgram(std::u16string text)
    {
        memo = std::move(text);
        memoSource = MemoSource::Program;
    }
};

} // namespace catalogue
