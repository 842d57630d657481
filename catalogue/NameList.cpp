#include "catalogue/NameList.h"

#include "platform/Cp932.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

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

// Whether a and b are held under the same bytes in code page 932, letters
// A to Z folded. Equal units (after folding) are equal characters, so only
// where they differ are the two characters converted; the first character
// that differs ends the comparison.
bool sameStoredName(std::u16string_view a, std::u16string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char16_t x = foldAscii(a[i]);
        const char16_t y = foldAscii(b[j]);
        if (x == y && x < 0xD800) {
            ++i;
            ++j;
            continue;
        }
        // Folding touches ASCII letters alone, which convert as themselves.
        std::uint16_t cx = platform::nextCp932Code(a, i);
        std::uint16_t cy = platform::nextCp932Code(b, j);
        cx = cx < 0x80 ? foldAscii(static_cast<char16_t>(cx)) : cx;
        cy = cy < 0x80 ? foldAscii(static_cast<char16_t>(cy)) : cy;
        if (cx != cy) {
            return false;
        }
    }
    return i == a.size() && j == b.size();
}

// FNV-1a over the code page 932 codes of text, letters A to Z folded: texts
// that sameStoredName finds alike hash alike.
std::uint64_t storedNameHash(std::u16string_view text)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::size_t i = 0; i < text.size();) {
        std::uint16_t code = platform::nextCp932Code(text, i);
        code = code < 0x80 ? foldAscii(static_cast<char16_t>(code)) : code;
        hash = (hash ^ code) * 1099511628211ULL;
    }
    return hash;
}

// Where the names of one table stood when it was last scanned, by hash.
struct NameIndex {
    struct Entry {
        std::uint64_t hash;
        std::uint16_t slot;
    };
    static bool byHash(const Entry& a, const Entry& b) { return a.hash < b.hash; }

    const NameTable* table = nullptr;
    std::vector<Entry> entries;
};

NameIndex& nameIndex()
{
    static NameIndex index;
    return index;
}

} // namespace

bool holdsName(const NameTable& table, std::u16string_view name)
{
    if (name.empty()) {
        return false;
    }
    // A drop of a known file asks this of a table of up to 10,000 names.
    // The index answers "held" at once, once the slot it names is seen to
    // hold the name; it is only a guide, so a table changed behind its back
    // (a sort, a delete, a load) costs one full scan that builds it again, and
    // every "not held" comes from such a scan.
    NameIndex& index = nameIndex();
    const std::uint64_t key = storedNameHash(name);
    if (index.table == &table) {
        const auto [first, last] = std::equal_range(index.entries.begin(), index.entries.end(),
                                                    NameIndex::Entry{key, 0}, NameIndex::byHash);
        for (auto it = first; it != last; ++it) {
            if (sameStoredName(table[it->slot], name)) {
                return true;
            }
        }
    }
    index.table = &table;
    index.entries.clear();
    bool held = false;
    for (std::size_t slot = 0; slot < table.size(); ++slot) {
        if (table[slot].empty()) {
            continue;
        }
        const std::uint64_t hash = storedNameHash(table[slot]);
        index.entries.push_back({hash, static_cast<std::uint16_t>(slot)});
        held = held || (hash == key && sameStoredName(table[slot], name));
    }
    std::ranges::sort(index.entries, NameIndex::byHash);
    return held;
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
