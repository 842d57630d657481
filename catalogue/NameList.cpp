#include "catalogue/NameList.h"

#include <deque>
#include <utility>

namespace catalogue {

NameTable NameList;

namespace {

int& holdCount()
{
    static int count = 0;
    return count;
}

std::deque<std::function<void()>>& deferredActions()
{
    static std::deque<std::function<void()>> actions;
    return actions;
}

} // namespace

int addName(NameTable& table, std::u16string_view name)
{
    for (std::size_t slot = 0; slot < table.size(); ++slot) {
        if (table[slot].empty()) {
            table[slot] = name;
            return static_cast<int>(slot);
        }
    }
    return -1;
}

bool nameListHeld()
{
    return holdCount() > 0;
}

void whenNameListFree(std::function<void()> action)
{
    if (nameListHeld()) {
        deferredActions().push_back(std::move(action));
        return;
    }
    action();
}

NameListHold::NameListHold()
{
    ++holdCount();
}

NameListHold::~NameListHold()
{
    --holdCount();
    // An action may hold the table again (a deferred sort); the actions behind
    // it then stay queued until that hold ends and runs them itself.
    auto& actions = deferredActions();
    while (!nameListHeld() && !actions.empty()) {
        auto action = std::move(actions.front());
        actions.pop_front();
        action();
    }
}

} // namespace catalogue
