#include "platform/Cp932.h"

#include "platform/Cp932Table.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

using namespace cp932;

// What Windows shows for a double-byte character it has no mapping for. A lead
// byte with no trail byte after it decodes to the same, alone.
constexpr char16_t kUnmapped = u'\u30FB';

// UTF-16 unit -> code page 932 bytes: a single byte b as b, a pair as
// (lead << 8) | trail, 0 when unrepresentable (U+0000 is handled apart).
using ReverseTable = std::array<std::uint16_t, 0x10000>;

ReverseTable makeReverseTable()
{
    ReverseTable table{};
    for (unsigned b = 1; b < 256; ++b) {
        const char16_t c = kSingleByte[b];
        if (c != 0 && table[c] == 0)
            table[c] = static_cast<std::uint16_t>(b);
    }
    // Several characters have two or three codes (NEC row 13, NEC-selected IBM
    // extensions 0xED/0xEE, IBM extensions 0xFA..0xFC). Windows encodes to the
    // JIS X 0208 code first, then NEC row 13, then the IBM extension, and to
    // 0xED/0xEE never when another code exists: lowest code first, 0xED/0xEE last.
    const auto addLead = [&table](unsigned lead) {
        const std::size_t row = leadIndex(static_cast<unsigned char>(lead)) * kTrailCount;
        for (unsigned t = 0; t < kTrailCount; ++t) {
            const char16_t c = kDoubleByte[row + t];
            if (c != 0 && table[c] == 0)
                table[c] = static_cast<std::uint16_t>((lead << 8) | (0x40 + t));
        }
    };
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (isLeadByte(static_cast<unsigned char>(lead)) && lead != 0xED && lead != 0xEE)
            addLead(lead);
    }
    addLead(0xED);
    addLead(0xEE);
    return table;
}

const ReverseTable& reverseTable()
{
    static const ReverseTable table = makeReverseTable();
    return table;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

std::string toCp932(std::u16string_view text)
{
    std::string out;
    appendCp932(text, out);
    return out;
}

void appendCp932(std::u16string_view text, std::string& out)
{
    const ReverseTable& table = reverseTable();
    // Written into room made first: at most two bytes per unit.
    std::size_t n = out.size();
    out.resize(n + 2 * text.size());
    char* dst = out.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == 0) {
            dst[n++] = '\0';
            continue;
        }
        const std::uint16_t code = table[c];
        if (code == 0) {
            // A surrogate pair is one character and becomes one "?".
            if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
                ++i;
            dst[n++] = '?';
        } else if (code > 0xFF) {
            dst[n++] = static_cast<char>(code >> 8);
            dst[n++] = static_cast<char>(code & 0xFF);
        } else {
            dst[n++] = static_cast<char>(code);
        }
    }
    out.resize(n);
}

std::uint16_t nextCp932Code(std::u16string_view text, std::size_t& pos)
{
    const char16_t c = text[pos++];
    if (c == 0)
        return 0;
    const std::uint16_t code = reverseTable()[c];
    if (code != 0)
        return code;
    if (isHighSurrogate(c) && pos < text.size() && isLowSurrogate(text[pos]))
        ++pos;
    return '?';
}

std::u16string fromCp932(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    // At most one unit per byte, written into room made first.
    std::u16string out(size, u'\0');
    char16_t* dst = out.data();
    std::size_t n = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char b = data[i];
        if (!isLeadByte(b)) {
            dst[n++] = kSingleByte[b];
        } else if (i + 1 < size && isTrailByte(data[i + 1])) {
            const char16_t c = kDoubleByte[leadIndex(b) * kTrailCount + (data[i + 1] - 0x40u)];
            dst[n++] = c != 0 ? c : kUnmapped;
            ++i;
        } else {
            // The byte after a stray lead byte (CR, LF, ASCII, or the end) is
            // decoded on its own.
            dst[n++] = kUnmapped;
        }
    }
    out.resize(n);
    return out;
}

} // namespace platform
