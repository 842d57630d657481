// clsIniFile's split of a NUL-separated list over arbitrary text: the items
// are the NUL-ended runs before the first empty one, and an array is resized
// to exactly them or, when there is none, left as it was.
#include "tests/support/clsIniFileAccess.h"

#include "platform/Cp932.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte: the array's size before the call, and whether the rest is
    // code page 932 (as a profile buffer) or UTF-16 code units.
    const std::vector<std::u16string> before(data[0] % 8, u"before");
    std::u16string text;
    if (data[0] & 0x80) {
        text = platform::fromCp932(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    } else {
        for (std::size_t at = 1; at + 1 < size; at += 2) {
            text.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
        }
    }

    auto items = before;
    const std::int32_t count = profile::clsIniFileAccess::SplitNullList(items, text);
    check(count >= 0);
    if (count == 0) {
        check(items == before);
    } else {
        check(items.size() == static_cast<std::size_t>(count));
    }
    std::size_t at = 0;
    for (std::int32_t n = 0; n < count; ++n) {
        const auto& item = items[static_cast<std::size_t>(n)];
        check(!item.empty() && text.compare(at, item.size(), item) == 0);
        at += item.size();
        check(at < text.size() && text[at] == u'\0');
        ++at;
    }
    check(text.find(u'\0', at) == std::u16string::npos || text[at] == u'\0');
    return 0;
}
