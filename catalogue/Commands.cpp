#include "catalogue/Commands.h"

#include "catalogue/FileRecord.h"
#include "catalogue/ListFile.h"
#include "catalogue/ShellSort.h"
#include "platform/Cp932.h"
#include "profile/IniFunctions.h"
#include "profile/clsIniFile.h"

#include <memory>

namespace catalogue {

std::vector<std::u16string> listCommand(NameTable& table, DetailsState& state,
                                        const std::function<void()>& yield)
{
    // The sorted order is the order the list file keeps; a sort that moved
    // nothing leaves the file as it is.
    bool moved = false;
    ShellSort(table, [&] {
        moved = true;
        yield();
    });
    if (moved) {
        saveNameListOf(table);
    }
    state.detailsPanelVisible = false;
    state.listPanelVisible = true;
    state.deleteButtonVisible = false;
    std::vector<std::u16string> entries;
    for (const auto& name : table) {
        if (!name.empty()) {
            entries.push_back(name);
        }
    }
    return entries;
}

void deleteCommand(NameTable& table, DetailsState& state)
{
    if (!state.recordName.empty()) {
        const auto ini = std::make_unique<profile::clsIniFile>();
        ini->FileName(profile::GetIniPath());
        ini->Section(state.recordName);
        std::u16string section;
        ini->DeleteSection(section);
    }
    // The profile matches names without regard to case; the table is cleared
    // only where it holds exactly the shown name, or the record's whole name
    // where the shown one is cut by the read limit.
    const std::u16string& shown = state.DetailSlot[1];
    const bool shownIsCut = platform::toCp932(state.recordName).size() > kReadLimitBytes;
    bool cleared = false;
    for (auto& slot : table) {
        if (!slot.empty() && (slot == shown || (shownIsCut && slot == state.recordName))) {
            slot.clear();
            cleared = true;
        }
    }
    if (cleared) {
        saveNameListOf(table);
    }
    state.detailsPanelVisible = false;
    state.deleteButtonVisible = false;
}

void showRecord(const std::u16string& name, DetailsState& state)
{
    state.recordName = name;
    // A listed name is one line of the list file: never a line break.
    state.recordStorable = !name.empty();
    for (const auto& [key, slot] : kRecordKeys) {
        const auto value = profile::GetIniString(name, std::u16string{key}, u"");
        if (slot == kMemoSlot) {
            state.setMemoFromProgram(value);
        } else {
            state.DetailSlot[slot] = value;
        }
    }
    state.detailsPanelVisible = true;
    state.listPanelVisible = false;
    state.deleteButtonVisible = true;
}

void memoEdited(std::u16string text, DetailsState& state)
{
    state.memo = std::move(text);
    state.memoSource = MemoSource::User;
    // Nothing is stored under an empty name (no record shown, or a path with
    // no file name part).
    if (!state.memo.empty() && !state.recordName.empty()) {
        profile::SetIniString(state.recordName, std::u16string{kMemoKey}, state.memo);
    }
}

} // namespace catalogue
