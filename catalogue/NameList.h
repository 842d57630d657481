#pragma once

#include <array>
#include <cstddef>
#include <functional>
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

// True when a slot of table holds a name that the profile and the list file
// store as name: the same code page 932 bytes (a character that code page
// cannot hold is "?" in both), letters A to Z in either case, as profile
// names match. The empty name is held by no table.
bool holdsName(const NameTable& table, std::u16string_view name);

// True while NameList is held: ShellSort holds it while it rearranges it, and
// between two of its moves one name can stand in two slots and another in
// none. While it is held nothing may change, sort or save the table.
bool nameListHeld();

// Runs action at once when NameList is not held and no queued action waits;
// otherwise queues it. The queued actions run one after another, in the order
// they came, as soon as the last hold ends; an action that holds the table
// again (a deferred sort) lets the ones queued meanwhile join the end of the
// queue, so no action ever overtakes one queued before it.
void whenNameListFree(std::function<void()> action);

// True while NameList is held or queued actions wait to run (the one that is
// running, if any, not counted).
bool nameListActionsWaiting();

// Like whenNameListFree, but a queued action runs only after every action that
// whenNameListFree queued, those queued after it included, has run: for the
// end of a run, after which nothing may change the table.
void afterNameListActions(std::function<void()> action);

// Holds NameList for its lifetime; holds nest. Ending the last one runs the
// actions queued meanwhile.
class NameListHold {
public:
    NameListHold();
    ~NameListHold();
    NameListHold(const NameListHold&) = delete;
    NameListHold& operator=(const NameListHold&) = delete;
};

} // namespace catalogue
