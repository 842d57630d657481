#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace catalogue {

// The list file's path: the executable's folder, "/" unless the folder already
// ends in "/", the executable's base name and ".dat". Computed on every call.
std::u16string GetListPath();

// True when the attributes of strPath (a native path as UTF-16) can be read: an
// existing file or folder. False on any failure, the empty path included.
bool FileExists(std::u16string strPath);

// Fills NameList from the list file, packing its non-empty items from slot 0
// in file order; without a list file the table stays as it is. Returns true
// when every name of the file was loaded (or there is no file). It returns
// false, and the next SaveNameList leaves the file alone, when the file cannot
// be read to its end (no permission, a read error, a folder or anything else
// that is not a regular file) or an item cannot
// be written back with the same bytes (bytes that are not code page 932, a
// double quote inside an unquoted item, an item longer than
// ListItemReader::kMaxItemBytes); the names read before and after such an item
// are loaded all the same. Items beyond the 10,000th stay in the file: the
// next save writes them after the table's names.
bool LoadNameList();

// Writes the non-empty slots of NameList to the list file, in slot order, one
// line each: a double quote, the name in code page 932, a double quote, CR LF.
// The new file replaces the old one atomically (same folder, flushed to disk,
// the old file's permissions kept), so a failed save leaves the previous file
// whole. A name that would not read back as itself (one holding a double
// quote, CR or LF, or a character code page 932 cannot represent) is left out
// of the file. Returns true when the file was written. Returns false, writing
// nothing, when the write fails, when the existing file may not be written by
// this user, when the last load was incomplete (see LoadNameList), or while
// NameList is held: the save then runs as soon as the hold ends.
bool SaveNameList();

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
        std::uint64_t end; // offset just past the item and its separator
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
    bool endItem(OnItem& onItem, std::uint64_t end);
    void append(char byte);

    State m_state = State::BeforeItem;
    std::string m_item;
    std::size_t m_length = 0;
    std::uint64_t m_offset = 0;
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
                endItem(onItem, m_offset);
                continue;
            }
            if (!endItem(onItem, m_offset)) {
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
            if (byte == '"') {
                m_state = State::Quoted;
            } else if (lineEnd || byte == ',') {
                endItem(onItem, m_offset);
            } else if (byte != ' ') {
                m_state = State::Unquoted;
                append(byte);
            }
            break;
        case State::Quoted:
            if (byte == '"') {
                m_state = State::AfterQuote;
            } else if (lineEnd) {
                endItem(onItem, m_offset);
            } else {
                append(byte);
            }
            break;
        case State::AfterQuote:
        case State::Unquoted:
            if (lineEnd || byte == ',') {
                endItem(onItem, m_offset);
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
        m_afterCr = false;
        endItem(onItem, m_offset);
    }
    return !m_stopped;
}

template <typename OnItem>
bool ListItemReader::endItem(OnItem& onItem, std::uint64_t end)
{
    if (m_length != 0) {
        const bool tooLong = m_length > kMaxItemBytes;
        const Item item{tooLong ? std::string_view{} : std::string_view{m_item}, tooLong, end};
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
