#include "catalogue/NameList.h"

#include <deque>
#include <utility>

namespace catalogue {

NameTable NameList;

namespace {

struct HeldActions {
    int holds = 0;
    bool running = false; // a hold's end is running the queued actions
    std::deque<std::function<void()>> actions;
    std::deque<std::function<void()>> lastActions;
};

HeldActions& held()
{
    static HeldActions instance;
    return instance;
}

bool waiting()
{
    const HeldActions& h = held();
    return h.holds > 0 || h.running || !h.actions.empty() || !h.lastActions.empty();
}

// Runs the queued actions in order, then the last ones. An action may hold the
// table again (a second sort): the actions queued during that hold join the
// end of the queue, and this loop, not the end of that hold, runs them, so
// nothing overtakes an action queued before it.
void runQueued()
{
    HeldActions& h = held();
    if (h.running) {
        return;
    }
    h.running = true;
    while (h.holds == 0 && (!h.actions.empty() || !h.lastActions.empty())) {
        auto& queue = h.actions.empty() ? h.lastActions : h.actions;
        auto action = std::move(queue.front());
        queue.pop_front();
        action();
    }
    h.running = false;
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
    return held().holds > 0;
}

void whenNameListFree(std::function<void()> action)
{
    if (waiting()) {
        held().actions.push_back(std::move(action));
        return;
    }
    action();
}

bool nameListActionsWaiting()
{
    const HeldActions& h = held();
    return h.holds > 0 || !h.actions.empty() || !h.lastActions.empty();
}

void afterNameListActions(std::function<void()> action)
{
    if (waiting()) {
        held().lastActions.push_back(std::move(action));
        return;
    }
    action();
}

NameListHold::NameListHold()
{
    ++held().holds;
}

NameListHold::~NameListHold()
{
    if (--held().holds == 0) {
        runQueued();
    }
}

} // namespace catalogue
