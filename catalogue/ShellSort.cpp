#include "catalogue/ShellSort.h"

#include "catalogue/NameList.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace catalogue {
namespace {

std::int32_t nextGap(std::int32_t h)
{
    // Nearest integer with ties to even (the default rounding mode); on this
    // sequence the quotient always ends in one third, giving (h - 1) / 3.
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(h) / 3.0));
}

void sortInPlace(std::span<std::u16string> a, const std::function<void()>& yield)
{
    if (a.empty()) {
        return;
    }
    const auto upper = static_cast<std::int32_t>(a.size() - 1);
    std::int32_t h = 0;
    do {
        h = 3 * h + 1;
    } while (h <= upper);

    const auto at = [&a](std::int32_t index) -> std::u16string& {
        return a[static_cast<std::size_t>(index)];
    };
    for (h = nextGap(h); h != 0; h = nextGap(h)) {
        for (std::int32_t i = h; i <= upper; ++i) {
            // Texts are moved, not copied, so no element costs an allocation;
            // the hole left behind is always filled before the insertion ends.
            std::u16string v = std::move(at(i));
            std::int32_t j = i;
            while (at(j - h) > v) {
                at(j) = std::move(at(j - h));
                j -= h;
                yield();
                if (j < h) {
                    break;
                }
            }
            at(j) = std::move(v);
        }
    }
}

} // namespace

void ShellSort(std::span<std::u16string> vntArray, const std::function<void()>& yield)
{
    if (vntArray.data() != NameList.data()) {
        sortInPlace(vntArray, yield);
        return;
    }
    if (nameListHeld()) {
        whenNameListFree([vntArray, yield] { ShellSort(vntArray, yield); });
        return;
    }
    NameListHold hold;
    sortInPlace(vntArray, yield);
}

} // namespace catalogue
