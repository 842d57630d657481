#include "catalogue/ListFile.h"

#include "catalogue/NameList.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/FileQuery.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <vector>

namespace catalogue {
namespace {

// What the last LoadNameList found, for the next SaveNameList. A program that
// never loaded (no list file at start-up) may write the file.
struct LoadState {
    bool complete = true;
    // The file held items that the table did not take: the save copies them.
    bool keepFromFile = false;
};

LoadState& loadState()
{
    static LoadState state;
    return state;
}

// The name that item stands for, when that name's line reads back as the
// same bytes; std::nullopt for bytes that do not round-trip through code page
// 932, a double quote (which the quoted line would end at) and an item too
// long to hold.
std::optional<std::u16string> nameOf(const ListItemReader::Item& item)
{
    if (item.tooLong || item.bytes.find('"') != std::string_view::npos) {
        return std::nullopt;
    }
    auto name = platform::fromCp932(item.bytes);
    if (platform::toCp932(name) != item.bytes) {
        return std::nullopt;
    }
    return name;
}

// Appends the line of name to out, unless the line format cannot hold it: it
// has no escape, so a quote, CR or LF would split the name. A character
// outside code page 932 is written as "?", as every line of the file is
// converted: the name then reads back as the profile holds its section name,
// so the record stays reachable from the list.
void appendLine(std::string& out, const std::u16string& name)
{
    if (name.find_first_of(u"\"\r\n") != std::u16string::npos) {
        return;
    }
    out += '"';
    platform::appendCp932(name, out);
    out += "\"\r\n";
}

// A stretch of the old file that the save copies.
struct Span {
    std::uint64_t begin;
    std::uint64_t end; // ReplacementWriter::kToEnd for the rest of the file
    bool lineEnd;
};

// Writes to out what the table does not hold of the old file: among its first
// kNameListSlots non-empty items, each that nameOf refuses, byte for byte from
// its first byte to its separator, as a line of its own; then everything after
// the kNameListSlots-th item, as it stands. The file is read again here rather
// than kept from the load, so that neither memory nor a file changed since
// the load can make the copy wrong.
bool copyKept(const platform::AtomicReplace& session, platform::ReplacementWriter& out)
{
    if (session.existing() == nullptr) {
        return true;
    }
    const auto in = platform::openRegularFile(session.folder(), session.name().c_str());
    if (!in.valid()) {
        return false;
    }
    std::vector<Span> spans;
    std::size_t items = 0;
    ListItemReader reader;
    const auto onItem = [&](const ListItemReader::Item& item) {
        if (!nameOf(item)) {
            spans.push_back({item.begin, item.end, item.lineEnd});
        }
        if (++items < kNameListSlots) {
            return true;
        }
        spans.push_back({item.end, platform::ReplacementWriter::kToEnd, true});
        return false;
    };
    if (!platform::readChunks(in.get(), [&](std::string_view chunk) { return reader.feed(chunk, onItem); })) {
        return false;
    }
    reader.finish(onItem);
    return std::all_of(spans.begin(), spans.end(), [&](const Span& span) {
        const auto length = span.end == platform::ReplacementWriter::kToEnd ? span.end
                                                                            : span.end - span.begin;
        return out.copy(in.get(), span.begin, length) && (span.lineEnd || out.write("\r\n"));
    });
}

} // namespace

std::u16string GetListPath()
{
    return platform::appSiblingPath(u".dat");
}

bool FileExists(std::u16string strPath)
{
    return platform::fileAttributes(platform::toUtf8(strPath)).has_value();
}

bool LoadNameList()
{
    auto& state = loadState();
    state = {};
    if (!FileExists(GetListPath())) {
        return true;
    }
    const auto path = platform::toUtf8(GetListPath());
    const auto in = platform::openRegularFile(AT_FDCWD, path.c_str());
    if (!in.valid()) {
        state.complete = false;
        return false;
    }
    // Every non-empty item counts toward the table's size, taken or not, so
    // that what the save must copy stays within the first kNameListSlots items
    // and the rest of the file.
    std::size_t items = 0;
    std::size_t next = 0;
    const auto onItem = [&](const ListItemReader::Item& item) {
        if (items == kNameListSlots) {
            state.keepFromFile = true;
            return false;
        }
        ++items;
        if (auto name = nameOf(item)) {
            NameList[next++] = std::move(*name);
        } else {
            state.keepFromFile = true;
        }
        return true;
    };
    ListItemReader reader;
    if (!platform::readChunks(in.get(), [&](std::string_view chunk) { return reader.feed(chunk, onItem); })) {
        state.complete = false;
    } else {
        reader.finish(onItem);
    }
    return state.complete;
}

bool SaveNameList()
{
    if (nameListHeld()) {
        whenNameListFree([] { SaveNameList(); });
        return false;
    }
    const auto& state = loadState();
    if (!state.complete) {
        return false;
    }
    const auto session = platform::AtomicReplace::begin(platform::toUtf8(GetListPath()));
    if (!session) {
        return false;
    }
    // At most two bytes a character and four a line: one allocation.
    std::size_t most = 0;
    for (const auto& name : NameList) {
        most += name.empty() ? 0 : 2 * name.size() + 4;
    }
    std::string content;
    content.reserve(most);
    for (std::size_t i = 0; i < kNameListSlots; ++i) {
        // The names lie apart on the heap; asking for one a few slots ahead
        // hides most of the wait for memory, which is most of a save's time.
        if (i + 16 < kNameListSlots) {
            __builtin_prefetch(NameList[i + 16].data());
        }
        if (!NameList[i].empty()) {
            appendLine(content, NameList[i]);
        }
    }
    return session->replace([&](platform::ReplacementWriter& out) {
        return out.write(content) && (!state.keepFromFile || copyKept(*session, out));
    });
}

void saveNameListOf(const NameTable& table)
{
    if (&table == &NameList) {
        SaveNameList();
    }
}

} // namespace catalogue
