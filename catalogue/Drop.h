#pragma once

#include "catalogue/DetailsState.h"
#include "catalogue/NameList.h"

#include <string>
#include <vector>

namespace catalogue {

// The data of one drop: whether it holds a file list, and its paths in the
// order the drop delivers them.
struct DropData {
    bool hasFileList = false;
    std::vector<std::u16string> paths;
};

// A dropped file: clears the memo; for a file list, shows the first file's
// seven texts and creates or brings up to date its record in the profile (a
// new name takes the lowest free slot of table, and so does the name of a
// present record that table does not hold, see holdsName; a name added to
// NameList is saved to the list file at once); then shows the details panel
// and the delete button and hides the list panel. A name with a line break,
// which the profile refuses, is shown but neither recorded nor added, and
// leaves recordStorable false. A drop without a file list,
// or with an empty one, touches neither the profile nor the table.
// Call it only while NameList is not held (through whenNameListFree).
void handleDrop(const DropData& drop, DetailsState& state, NameTable& table);

} // namespace catalogue
