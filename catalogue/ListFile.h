#pragma once

#include "catalogue/NameList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace catalogue {

// The list file's path: the executable's folder, "/" unless the folder already
// ends in "/", the executable's base name and ".dat". Computed on every call.
std::u16string GetListPath();

// True when the attributes of strPath (a native path as UTF-16) can be read: an
// existing file or folder. False on any failure, the empty path included.
bool FileExists(std::u16string strPath);

// Fills NameList from the list file, packing its non-empty items from slot 0
// in file order; without a list file the table stays as it is. An item that
// would not be written back with the same bytes (bytes that do not round-trip
// through code page 932, a double quote inside an unquoted item, an item
// longer than ListItemReader::kMaxItemBytes) takes no slot but stays in the
// file: the next SaveNameList copies it from there, so nothing of it is held
// in memory. So do the items beyond the first kNameListSlots non-empty ones,
// which count both kinds. Returns false, and
// the next SaveNameList leaves the file alone, only when the file cannot be
// read to its end (no permission, a read error, a folder or anything else that
// is not a regular file); the names read before that are loaded all the same.
bool LoadNameList();

// Writes the non-empty slots of NameList to the list file, in slot order, one
// line each: a double quote, the name in code page 932, a double quote, CR LF.
// Then, copied from the old file, each item of it that the last load did not
// take, in file order, from its first byte to its separator as it stands there
// (with CR LF after it when that separator was a comma or the end of the
// file), and last everything after the first kNameListSlots items, unchanged.
// The new file replaces the old one atomically (see platform::AtomicReplace:
// same folder, flushed to disk, the old file's permissions and owner kept, a
// lock on ".<name>.lock" beside it), so a failed save leaves the previous file
// whole. A name holding a double quote, CR or LF, which the line would not
// hold, is left out of the file; a character code page 932 cannot represent
// is written as "?", as the profile writes it in the record's section name.
// Returns true when the file was written. Returns false, writing nothing,
// when the write fails, when the existing file is no regular file or
// may not be written by this user, when the last load was incomplete (see
// LoadNameList), or while NameList is held: the save then runs as soon as the
// hold ends.
bool SaveNameList();

// Saves the list file (SaveNameList) when table is NameList, whose file it
// is; any other table has none. For a change of the table that is for good.
void saveNameListOf(const NameTable& table);

// Splits list-file bytes into items, fed in chunks of any size. Items are
// separated by commas and line ends (CR, LF or CR LF); blanks before an item
// are skipped; an item that begins with a double quote runs to the next double
// quote, and text after that quote up to the next separator is dropped; any
// other item runs to the next separator. A quoted item with no closing quote
// ends at the line end. Only the bytes below 0x40 are looked at, and these are
// never the second byte of a code page 932 character, so the split is the one
// of the converted text. Empty items are not reported.
class ListItemReader {
public:
    // Items longer than this are reported as too long, without their bytes.
    static constexpr std::size_t kMaxItemBytes = 32767;

    struct Item {
        std::string_view bytes; // empty when tooLong
        bool tooLong;
        std::uint64_t begin; // offset of the item's first byte (an opening quote)
        std::uint64_t end;   // offset just past the item and its separator
        bool lineEnd;        // the separator was a line end
    };

    // Consumes chunk, calling onItem(const Item&) for every item it completes;
    // onItem returns false to stop. Returns false once stopped.
    template <typename OnItem>
    bool feed(std::string_view chunk, OnItem&& onItem);

    // Reports the item that the end of the input completes, if any.
    template <typename OnItem>
    bool finish(OnItem&& onItem);

private:
    enum class State { BeforeItem, Quoted, AfterQuote, Unquoted };

    template <typename OnItem>
    bool endItem(OnItem& onItem, bool lineEnd);
    void append(char byte);

    State m_state = State::BeforeItem;
    std::string m_item;
    std::size_t m_length = 0;
    std::uint64_t m_offset = 0;
    std::uint64_t m_begin = 0;
    bool m_afterCr = false; // a CR ended the current item; an LF may follow
    bool m_stopped = false;
};

template <typename OnItem>
bool ListItemReader::feed(std::string_view chunk, OnItem&& onItem)
{
    for (const char byte : chunk) {
        if (m_stopped) {
            return false;
        }
        if (m_afterCr) {
            // CR LF is one line end; the item ends after the LF.
            m_afterCr = false;
            if (byte == '\n') {
                ++m_offset;
                endItem(onItem, true);
                continue;
            }
            if (!endItem(onItem, true)) {
                return false;
            }
        }
        ++m_offset;
        if (byte == '\r') {
            // Every state ends its item at a line end.
            m_afterCr = true;
            continue;
        }
        const bool lineEnd = byte == '\n';
        switch (m_state) {
        case State::BeforeItem:
            m_begin = m_offset - 1;
            if (byte == '"') {
                m_state = State::Quoted;
            } else if (lineEnd || byte == ',') {
                endItem(onItem, lineEnd);
            } else if (byte != ' ') {
                m_state = State::Unquoted;
                append(byte);
            }
            break;
        case State::Quoted:
            if (byte == '"') {
                m_state = State::AfterQuote;
            } else if (lineEnd) {
                endItem(onItem, true);
            } else {
                append(byte);
            }
            break;
        case State::AfterQuote:
        case State::Unquoted:
            if (lineEnd || byte == ',') {
                endItem(onItem, lineEnd);
            } else if (m_state == State::Unquoted) {
                append(byte);
            }
            break;
        }
    }
    return !m_stopped;
}

template <typename OnItem>
bool ListItemReader::finish(OnItem&& onItem)
{
    if (!m_stopped && (m_afterCr || m_state != State::BeforeItem)) {
        endItem(onItem, std::exchange(m_afterCr, false));
    }
    return !m_stopped;
}

template <typename OnItem>
bool ListItemReader::endItem(OnItem& onItem, bool lineEnd)
{
    if (m_length != 0) {
        const bool tooLong = m_length > kMaxItemBytes;
        const Item item{tooLong ? std::string_view{} : std::string_view{m_item}, tooLong, m_begin,
                        m_offset, lineEnd};
        m_stopped = !onItem(item);
    }
    m_item.clear();
    m_length = 0;
    m_state = State::BeforeItem;
    return !m_stopped;
}

inline void ListItemReader::append(char byte)
{
    ++m_length;
    if (m_length <= kMaxItemBytes) {
        m_item.push_back(byte);
    }
}

} // namespace catalogue
