#include "catalogue/Commands.h"

#include "catalogue/FileRecord.h"
#include "catalogue/ShellSort.h"
#include "profile/IniFunctions.h"
#include "profile/clsIniFile.h"

#include <memory>

namespace catalogue {

std::vector<std::u16string> listCommand(NameTable& table, DetailsState& state,
                                        const std::function<void()>& yield)
{
    ShellSort(table, yield);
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
    const std::u16string& name = state.DetailSlot[1];
    {
        const auto ini = std::make_unique<profile::clsIniFile>();
        ini->FileName(profile::GetIniPath());
        ini->Section(name);
        std::u16string section;
        ini->DeleteSection(section);
    }
    // The profile matches names without regard to case; the table is cleared
    // only where it holds exactly the shown name.
    for (auto& slot : table) {
        if (slot == name) {
            slot.clear();
        }
    }
    state.detailsPanelVisible = false;
    state.deleteButtonVisible = false;
}

void showRecord(const std::u16string& name, DetailsState& state)
{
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
    if (!state.memo.empty()) {
        profile::SetIniString(state.DetailSlot[1], std::u16string{kMemoKey}, state.memo);
    }
}

} // namespace catalogue
