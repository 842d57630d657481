#include "catalogue/Drop.h"

#include "catalogue/DisplayTexts.h"
#include "catalogue/FileRecord.h"
#include "catalogue/ListFile.h"
#include "profile/IniBatch.h"
#include "profile/IniFunctions.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace catalogue {
namespace {

// A stored value never holds a line break (writes refuse one and reads split
// lines there), so this default tells a missing key from any stored value,
// "Null" included.
const std::u16string kMissing = u"\n";

bool isStored(const std::u16string& section, std::u16string_view key)
{
    return profile::GetIniString(section, std::u16string{key}, kMissing) != kMissing;
}

// A new name goes to the list file at once: a run that ends without its
// shut-down (a kill, a power cut) must not leave a record that LIST never
// shows again.
void addAndSave(NameTable& table, const std::u16string& name)
{
    if (addName(table, name) >= 0) {
        saveNameListOf(table);
    }
}

void showFileTexts(const std::u16string& path, DetailsState& state)
{
    auto& slot = state.DetailSlot;
    slot[0] = path;
    slot[1] = GetFileNamePart(path);
    slot[2] = GetSizeText(path);
    slot[3] = GetDateText(path);
    slot[4] = GetAttributeText(path);
    auto versions = GetVersionTexts(path);
    slot[5] = std::move(versions.file);
    slot[6] = std::move(versions.product);
}

// A section may hold a memo without a name (written after its record was
// deleted): creating the record then keeps that memo, shows it, and adds no
// second copy of a name that the table holds already.
void createRecord(const std::u16string& section, DetailsState& state, NameTable& table)
{
    const bool hasMemo = isStored(section, kMemoKey);
    if (!hasMemo || !holdsName(table, section)) {
        addAndSave(table, section);
    }
    {
        // The record is written whole or not at all.
        profile::IniBatch record;
        for (const auto& [key, slot] : kRecordKeys) {
            if (slot == kMemoSlot) {
                if (!hasMemo) {
                    profile::SetIniString(section, std::u16string{key}, state.memo);
                }
            } else {
                profile::SetIniString(section, std::u16string{key}, key == kNameKey ? section : state.DetailSlot[slot]);
            }
        }
    }
    if (hasMemo) {
        state.setMemoFromProgram(profile::GetIniString(section, std::u16string{kMemoKey}, u""));
    }
}

void reconcileRecord(const std::u16string& section, DetailsState& state)
{
    state.DetailSlot[1] = profile::GetIniString(section, std::u16string{kNameKey}, u"");
    std::vector<std::pair<std::u16string, std::size_t>> written;
    {
        // The changed keys go to the file in one replace; each slot then
        // shows what the file holds, also when that replace failed.
        profile::IniBatch changes;
        for (const auto& [key, slot] : kRecordKeys) {
            if (key == kNameKey || slot == kMemoSlot) {
                continue;
            }
            std::u16string keyName{key};
            if (profile::GetIniString(section, keyName, u"") != state.DetailSlot[slot]) {
                profile::SetIniString(section, keyName, state.DetailSlot[slot]);
                written.emplace_back(std::move(keyName), slot);
            }
        }
    }
    for (const auto& [key, slot] : written) {
        state.DetailSlot[slot] = profile::GetIniString(section, key, u"");
    }
    state.setMemoFromProgram(profile::GetIniString(section, std::u16string{kMemoKey}, u""));
}

} // namespace

void handleDrop(const DropData& drop, DetailsState& state, NameTable& table)
{
    state.setMemoFromProgram({});
    if (drop.hasFileList && !drop.paths.empty()) {
        showFileTexts(drop.paths.front(), state);
        // The section is the file name as slot 1 shows it now; a path ending
        // in "/" has none, and nothing is stored under an empty name.
        const std::u16string section = state.DetailSlot[1];
        state.recordName = section;
        // The profile refuses a name with a line break (a Linux file name may
        // hold one): such a file is shown, but neither recorded nor listed.
        state.recordStorable = !section.empty() && section.find_first_of(u"\r\n") == std::u16string::npos;
        if (state.recordStorable) {
            if (isStored(section, kNameKey)) {
                reconcileRecord(section, state);
                // A record whose name the table lost (a run killed before its
                // list file was saved, by this program or another) is listed
                // again.
                if (!holdsName(table, section)) {
                    addAndSave(table, section);
                }
            } else {
                createRecord(section, state, table);
            }
        }
    }
    state.detailsPanelVisible = true;
    state.listPanelVisible = false;
    state.deleteButtonVisible = true;
}

} // namespace catalogue

