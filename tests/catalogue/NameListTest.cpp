#include "catalogue/ListFile.h"
#include "catalogue/NameList.h"
#include "catalogue/ShellSort.h"

#include "platform/Application.h"
#include "platform/Utf8.h"

#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using catalogue::NameList;

using testsupport::readFile;

class NameListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NameList.fill({});
        ASSERT_TRUE(catalogue::LoadNameList());
    }
    void TearDown() override { NameList.fill({}); }
    std::filesystem::path listPath() const { return m_folder / "Nuvik.dat"; }

    testsupport::ExecutableFolder m_exe{"nuvik-namelist"};
    const std::filesystem::path& m_folder = m_exe.path();
};

TEST_F(NameListTest, AddNameTakesTheLowestFreeSlot)
{
    NameList[0] = u"a";
    NameList[2] = u"c";
    EXPECT_EQ(catalogue::addName(NameList, u"b"), 1);
    EXPECT_EQ(catalogue::addName(NameList, u"d"), 3);
    EXPECT_EQ(NameList[1], u"b");
    EXPECT_EQ(NameList[3], u"d");

    NameList.fill(u"x");
    EXPECT_EQ(catalogue::addName(NameList, u"full"), -1);
    EXPECT_EQ(std::count(NameList.begin(), NameList.end(), u"full"), 0);
}

TEST_F(NameListTest, ActionsRunAtOnceWhileNotHeld)
{
    EXPECT_FALSE(catalogue::nameListHeld());
    bool ran = false;
    catalogue::whenNameListFree([&ran] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(NameListTest, DeferredActionsRunInOrderWhenTheLastHoldEnds)
{
    std::vector<int> order;
    {
        catalogue::NameListHold outer;
        {
            catalogue::NameListHold inner;
            catalogue::whenNameListFree([&order] { order.push_back(1); });
        }
        EXPECT_TRUE(catalogue::nameListHeld());
        catalogue::whenNameListFree([&order] {
            order.push_back(2);
            // An action that holds the table again, as a deferred sort does:
            // what it queues comes after what was queued before it.
            catalogue::NameListHold again;
            catalogue::whenNameListFree([&order] { order.push_back(5); });
            order.push_back(3);
        });
        catalogue::whenNameListFree([&order] { order.push_back(4); });
        EXPECT_TRUE(order.empty());
    }
    EXPECT_FALSE(catalogue::nameListHeld());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(NameListTest, LastActionsRunAfterEveryQueuedAction)
{
    std::vector<int> order;
    catalogue::afterNameListActions([&order] { order.push_back(0); });
    EXPECT_EQ(order, std::vector<int>{0});
    order.clear();
    {
        catalogue::NameListHold hold;
        catalogue::afterNameListActions([&order] {
            // Nothing waits any more while the last action runs.
            EXPECT_FALSE(catalogue::nameListActionsWaiting());
            order.push_back(4);
        });
        catalogue::whenNameListFree([&order] {
            order.push_back(1);
            // A second sort: what it queues still comes before the last action.
            catalogue::NameListHold again;
            catalogue::whenNameListFree([&order] { order.push_back(3); });
        });
        catalogue::whenNameListFree([&order] { order.push_back(2); });
        EXPECT_TRUE(catalogue::nameListActionsWaiting());
        EXPECT_TRUE(order.empty());
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(catalogue::nameListActionsWaiting());
}

// Events that arrive during the yields of a sort of NameList: a second sort, a
// "DEL" of a name, a drop of a new name and a shut-down's save. None may touch
// the table or the file until the sort has finished; then each takes effect.
TEST_F(NameListTest, EventsDuringASortWaitForItsEnd)
{
    NameList[3] = u"delta";
    NameList[40] = u"bravo";
    NameList[41] = u"doomed";
    NameList[500] = u"alpha";
    NameList[9999] = u"charlie";
    {
        std::ofstream old(listPath(), std::ios::binary);
        old << "\"old\"\r\n";
    }
    const auto oldFile = readFile(listPath());

    int yields = 0;
    int secondSortYields = 0;
    bool heldInEveryYield = true;
    bool untouchedMidSort = true;
    const auto countingYield = [&secondSortYields] { ++secondSortYields; };
    catalogue::ShellSort(NameList, [&] {
        ++yields;
        heldInEveryYield = heldInEveryYield && catalogue::nameListHeld();
        if (yields == 1) {
            catalogue::ShellSort(NameList, countingYield);
            catalogue::whenNameListFree([] {
                std::replace(NameList.begin(), NameList.end(), std::u16string{u"doomed"},
                             std::u16string{});
            });
            catalogue::whenNameListFree([] { catalogue::addName(NameList, u"echo"); });
            EXPECT_FALSE(catalogue::SaveNameList());
        }
        untouchedMidSort = untouchedMidSort && readFile(listPath()) == oldFile
                           && std::count(NameList.begin(), NameList.end(), u"echo") == 0
                           && secondSortYields == 0;
    });

    EXPECT_GT(yields, 0);
    EXPECT_TRUE(heldInEveryYield);
    EXPECT_TRUE(untouchedMidSort);
    EXPECT_FALSE(catalogue::nameListHeld());
    // The second sort found the table sorted and moved nothing; "DEL" then
    // freed the slot of "doomed", and the drop took the lowest free slot.
    EXPECT_EQ(secondSortYields, 0);
    EXPECT_EQ(NameList[0], u"echo");
    EXPECT_EQ(std::count(NameList.begin(), NameList.end(), u"doomed"), 0);
    EXPECT_EQ(NameList[9995], u"alpha");
    EXPECT_EQ(NameList[9996], u"bravo");
    EXPECT_EQ(NameList[9997], u"charlie");
    EXPECT_EQ(NameList[9998], u"delta");
    EXPECT_EQ(NameList[9999], u"");
    // The save ran last, after the sort, the "DEL" and the drop.
    EXPECT_EQ(readFile(listPath()), "\"echo\"\r\n\"alpha\"\r\n\"bravo\"\r\n\"charlie\"\r\n\"delta\"\r\n");
}

} // namespace
