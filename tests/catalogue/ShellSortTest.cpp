#include "catalogue/ShellSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using catalogue::ShellSort;

// Sorts a copy of items and returns how many times the sort yielded.
int sortCounting(std::vector<std::u16string>& items)
{
    int yields = 0;
    ShellSort(items, [&yields] { ++yields; });
    return yields;
}

TEST(ShellSort, OrdersByUtf16CodeUnits)
{
    const struct {
        const char* name;
        std::vector<std::u16string> input;
        std::vector<std::u16string> sorted;
    } kCases[] = {
        {"capitals before small letters", {u"a", u"B"}, {u"B", u"a"}},
        {"a name before its continuations", {u"ab", u"a"}, {u"a", u"ab"}},
        {"digits as characters", {u"a2", u"a10", u"a1"}, {u"a1", u"a10", u"a2"}},
        {"empty text first", {u"x", u"", u"a", u""}, {u"", u"", u"a", u"x"}},
        {"duplicates kept side by side", {u"b", u"a", u"b", u"a"}, {u"a", u"a", u"b", u"b"}},
        // By code points U+1F600 would follow U+FF5E; its first unit, 0xD83D,
        // sorts before 0xFF5E.
        {"surrogates by unit", {u"\uff5e", u"\U0001F600", u"\u30bd"},
         {u"\u30bd", u"\U0001F600", u"\uff5e"}},
        {"one element", {u"z"}, {u"z"}},
        {"no element", {}, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto items = c.input;
        sortCounting(items);
        EXPECT_EQ(items, c.sorted);
    }
}

TEST(ShellSort, YieldsOnceAfterEveryMove)
{
    const struct {
        const char* name;
        std::vector<std::u16string> input;
        int yields;
    } kCases[] = {
        // Gap 4 moves "e" from slot 0 to 4 (one move); gap 1 then needs three
        // moves: "d" over "c", and "d" and "c" over "b". A plain insertion sort
        // would need ten.
        {"five reversed", {u"e", u"d", u"c", u"b", u"a"}, 4},
        {"two out of order", {u"b", u"a"}, 1},
        {"two in order", {u"a", u"b"}, 0},
        {"already sorted", {u"", u"", u"a", u"b", u"c"}, 0},
        {"all free", std::vector<std::u16string>(100), 0},
        {"one element", {u"a"}, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto items = c.input;
        EXPECT_EQ(sortCounting(items), c.yields);
    }
}

TEST(ShellSort, PacksFreeSlotsOfAFullTableFirst)
{
    std::vector<std::u16string> table(10000);
    table[5] = u"b";
    table[17] = u"a";
    table[9999] = u"c";
    sortCounting(table);
    EXPECT_EQ(std::count(table.begin(), table.begin() + 9997, std::u16string{}), 9997);
    EXPECT_EQ(table[9997], u"a");
    EXPECT_EQ(table[9998], u"b");
    EXPECT_EQ(table[9999], u"c");
}

TEST(ShellSort, SortsRandomNamesLikeAnOrdinalSort)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> unit(0x20, 0x7e);
    std::vector<std::u16string> items(3001);
    for (auto& item : items) {
        for (int n = length(random); n > 0; --n) {
            item.push_back(static_cast<char16_t>(unit(random)));
        }
    }
    auto expected = items;
    std::sort(expected.begin(), expected.end());
    const int yields = sortCounting(items);
    EXPECT_EQ(items, expected);
    // An already sorted table costs no move, so a second sort yields nothing.
    EXPECT_GT(yields, 0);
    EXPECT_EQ(sortCounting(items), 0);
}

} // namespace
