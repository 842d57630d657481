#pragma once

#include "catalogue/DetailsState.h"
#include "catalogue/NameList.h"

#include <functional>
#include <string>
#include <vector>

namespace catalogue {

// "LIST": sorts table in place (calling yield after every move), then returns
// its non-empty slots in slot order, the entries of the list box; shows the
// list panel and hides the details panel and the delete button. A sort of
// NameList that moved names saves the list file (deferred by SaveNameList
// while the caller still holds the table).
std::vector<std::u16string> listCommand(NameTable& table, DetailsState& state,
                                        const std::function<void()>& yield);

// The commands change or read the table: call them only while NameList is
// not held (through whenNameListFree), never from inside a running sort.

// "DEL": removes the profile section of the shown record, clears every slot
// of table that holds exactly the name DetailSlot 1 shows (or the record's
// whole name where that one is cut), and hides the details panel and the
// delete button. The slots and the memo keep their texts. Clearing a slot of
// NameList saves the list file.
void deleteCommand(NameTable& table, DetailsState& state);

// A click on a list entry: shows the record named name (each missing key as
// empty text), its memo as the program's own, the details panel and the
// delete button; hides the list panel. Writes nothing.
void showRecord(const std::u16string& name, DetailsState& state);

// An edit of the memo by the user: the memo holds text as the user's; a
// non-empty text is stored as the Doc of the shown record, an empty one (or
// one with no record shown) writes nothing.
void memoEdited(std::u16string text, DetailsState& state);

} // namespace catalogue
