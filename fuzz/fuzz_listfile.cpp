// The list-file reader over arbitrary bytes: read whole and in chunks it must
// give the same items, each within the limits; reading again from any item's
// end must give the items that follow it (what a save copies past the table).
#include "catalogue/ListFile.h"

#include "platform/Cp932.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using catalogue::ListItemReader;

struct Seen {
    std::string bytes;
    bool tooLong;
    std::uint64_t begin;
    std::uint64_t end;
    bool lineEnd;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> readItems(std::string_view input, std::size_t chunk)
{
    std::vector<Seen> items;
    ListItemReader reader;
    const auto collect = [&items](const ListItemReader::Item& item) {
        items.push_back({std::string(item.bytes), item.tooLong, item.begin, item.end, item.lineEnd});
        return true;
    };
    for (std::size_t at = 0; at < input.size(); at += chunk) {
        reader.feed(input.substr(at, chunk), collect);
    }
    reader.finish(collect);
    return items;
}

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto items = readItems(input, input.size() + 1);
    check(readItems(input, size == 0 ? 1 : data[0] % 17 + 1) == items);

    std::uint64_t last = 0;
    for (const auto& item : items) {
        check(item.end > last && item.end <= size);
        // A kept item is copied from its first byte to its end: that stretch
        // holds it and no other item, and ends in a line end when it says so.
        check(item.begin >= last && item.begin < item.end);
        const char separator = input[static_cast<std::size_t>(item.end - 1)];
        check(item.lineEnd == (separator == '\n' || separator == '\r'));
        last = item.end;
        check(item.tooLong ? item.bytes.empty() : !item.bytes.empty());
        check(item.bytes.size() <= ListItemReader::kMaxItemBytes);
        check(item.bytes.find_first_of("\r\n") == std::string::npos);
        (void)platform::fromCp932(item.bytes);
    }

    if (!items.empty()) {
        const std::size_t from = size < 2 ? 0 : data[1] % items.size();
        auto rest = readItems(input.substr(static_cast<std::size_t>(items[from].end)), 4096);
        for (auto& item : rest) {
            item.begin += items[from].end;
            item.end += items[from].end;
        }
        check(rest == std::vector<Seen>(items.begin() + static_cast<std::ptrdiff_t>(from) + 1, items.end()));
    }
    return 0;
}
