#include "catalogue/NameList.h"

#include "platform/Cp932.h"

#include <algorithm>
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

char16_t foldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

bool isAscii(std::u16string_view text)
{
    return std::ranges::all_of(text, [](char16_t c) { return c < 0x80; });
}

// The bytes under which the files hold text, letters folded: folding A to Z
// in UTF-16 first leaves every other character, and so every double-byte
// character, as it is.
void storedForm(std::u16string_view text, std::u16string& folded, std::string& out)
{
    folded.assign(text);
    std::ranges::transform(folded, folded.begin(), foldAscii);
    out.clear();
    platform::appendCp932(folded, out);
}

} // namespace

bool holdsName(const NameTable& table, std::u16string_view name)
{
    if (name.empty()) {
        return false;
    }
    const auto sameLetters = [](std::u16string_view a, std::u16string_view b) {
        return std::ranges::equal(a, b, [](char16_t x, char16_t y) { return foldAscii(x) == foldAscii(y); });
    };
    // ASCII text is its own code page 932 form, so most names compare without
    // a conversion.
    const bool asciiName = isAscii(name);
    std::u16string folded;
    std::string wanted;
    std::string stored;
    storedForm(name, folded, wanted);
    return std::ranges::any_of(table, [&](const std::u16string& slot) {
        if (slot.empty()) {
            return false;
        }
        if (asciiName && isAscii(slot)) {
            return sameLetters(slot, name);
        }
        storedForm(slot, folded, stored);
        return stored == wanted;
    });
}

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
