#include "platform/ProfileDocument.h"

#include "platform/Cp932Table.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace platform {

namespace {

constexpr std::string_view kCrLf = "\r\n";

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isQuote(char c) { return c == '"' || c == '\''; }

// Blanks and quotes lie below the trail-byte range of code page 932, so a
// byte that looks like one always is one.
std::string_view trim(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string_view unquote(std::string_view value)
{
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

const unsigned char* udata(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

char foldByte(unsigned char b)
{
    return static_cast<char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
}

// A to Z folded in single-byte characters only: the second byte of a
// double-byte character can be a letter and stays as it is.
std::string fold(std::string_view name)
{
    std::string out(name);
    const unsigned char* bytes = udata(name);
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t n = cp932::charLength(bytes, name.size(), i);
        if (n == 1)
            out[i] = foldByte(bytes[i]);
        i += n;
    }
    return out;
}

// Equal with A to Z folded, whole characters only. Folding keeps every
// character's length and never makes or unmakes a lead byte, so two names
// that are equal step through the same characters.
bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const unsigned char* x = udata(a);
    const unsigned char* y = udata(b);
    for (std::size_t i = 0; i < a.size();) {
        const std::size_t n = cp932::charLength(x, a.size(), i);
        if (n == 1 ? foldByte(x[i]) != foldByte(y[i]) : x[i] != y[i] || x[i + 1] != y[i + 1])
            return false;
        i += n;
    }
    return true;
}

// FNV-1a of the name with A to Z folded as fold() does.
std::uint64_t foldedHash(std::string_view name)
{
    std::uint64_t hash = 14695981039346656037ULL;
    const unsigned char* bytes = udata(name);
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t n = cp932::charLength(bytes, name.size(), i);
        for (std::size_t j = 0; j < n; ++j) {
            const auto b = static_cast<unsigned char>(n == 1 ? foldByte(bytes[i]) : bytes[i + j]);
            hash = (hash ^ b) * 1099511628211ULL;
        }
        i += n;
    }
    return hash;
}

// The name inside a trimmed "[...]" line: up to the last "]" that is a
// character of its own, so that a name holding "]" reads back. A line ending
// in "]" that a lead byte before it took as its trail byte ends there too, so
// that a name ending in a stray lead byte reads back as well. The rest of the
// line when there is no "]".
std::string_view headerName(std::string_view line)
{
    const unsigned char* bytes = udata(line);
    std::size_t close = line.size();
    for (std::size_t i = 1; i < line.size();) {
        const std::size_t n = cp932::charLength(bytes, line.size(), i);
        if (n == 1 && bytes[i] == ']')
            close = i;
        i += n;
    }
    if (close == line.size() && line.size() >= 2 && line.back() == ']')
        close = line.size() - 1;
    return trim(line.substr(1, close - 1));
}

// A line of the file: [start, contentEnd) its text, [contentEnd, end) its
// line end (CRLF, LF, CR, or nothing at the end of the file).
struct Line {
    std::size_t start;
    std::size_t contentEnd;
    std::size_t end;

    bool hasLineEnd() const { return end > contentEnd; }
};

// Walks the lines of bytes[begin, limit). CR and LF never occur inside a
// double-byte character, so lines split on the bytes. The next CR and LF are
// found with memchr and remembered, which keeps the walk linear.
class LineWalker {
public:
    LineWalker(std::string_view bytes, std::size_t begin, std::size_t limit)
        : m_bytes(bytes), m_pos(begin), m_limit(limit)
    {
    }

    bool next(Line& line)
    {
        if (m_pos >= m_limit)
            return false;
        const std::size_t cr = nextOf('\r', m_nextCr);
        const std::size_t lf = nextOf('\n', m_nextLf);
        const std::size_t stop = std::min(cr, lf);
        line.start = m_pos;
        if (stop >= m_limit) {
            line.contentEnd = line.end = m_limit;
        } else {
            line.contentEnd = stop;
            line.end = stop + 1;
            if (stop == cr && line.end < m_limit && m_bytes[line.end] == '\n')
                ++line.end;
        }
        m_pos = line.end;
        return true;
    }

private:
    std::size_t nextOf(char c, std::size_t& cached) const
    {
        if (cached < m_pos || cached == kUnknown) {
            const void* hit = std::memchr(m_bytes.data() + m_pos, c, m_limit - m_pos);
            cached = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - m_bytes.data())
                         : m_limit;
        }
        return cached;
    }

    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    std::string_view m_bytes;
    std::size_t m_pos;
    std::size_t m_limit;
    std::size_t m_nextCr = kUnknown;
    std::size_t m_nextLf = kUnknown;
};

// A key line: "name=value" whose name does not begin with ";" (a comment) or
// "[" (a section line). Lines without "=" are no keys.
struct KeyLine {
    std::string_view name;
    std::size_t valueStart; // just after the "="
    std::string_view value; // as read: trimmed, unquoted
};

std::optional<KeyLine> keyLine(std::string_view bytes, const Line& line)
{
    const std::string_view content = bytes.substr(line.start, line.contentEnd - line.start);
    const std::string_view text = trim(content);
    if (text.empty() || text.front() == ';' || text.front() == '[')
        return std::nullopt;
    // "=" lies below the trail-byte range, so the first such byte is the
    // first "=" character.
    const std::size_t eq = content.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyLine{trim(content.substr(0, eq)), line.start + eq + 1,
                   unquote(trim(content.substr(eq + 1)))};
}

// A value that begins or ends with a blank or a quote is written inside
// double quotes, which the read removes again.
std::string encodeValue(std::string_view value)
{
    if (!value.empty() && (isBlank(value.front()) || isBlank(value.back()) ||
                           isQuote(value.front()) || isQuote(value.back())))
        return "\"" + std::string(value) + "\"";
    return std::string(value);
}

bool endsWithLineEnd(std::string_view bytes)
{
    return !bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n');
}

std::string joinWithout(const std::string& bytes,
                        const std::vector<std::pair<std::size_t, std::size_t>>& ranges)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    for (const auto& [begin, end] : ranges) {
        out.append(bytes, pos, begin - pos);
        pos = end;
    }
    out.append(bytes, pos);
    return out;
}

} // namespace

ProfileDocument::ProfileDocument(std::string bytes) : m_bytes(std::move(bytes)) { index(); }

bool ProfileDocument::headerReadsBack(std::string_view section)
{
    const std::string line = "[" + std::string(section) + "]";
    return sameName(headerName(trim(line)), trim(section));
}

void ProfileDocument::index()
{
    m_sections.clear();
    // A section line is one whose first non-blank byte is "[". Only the "["
    // bytes are looked at, which is far quicker than walking every line;
    // one that is a trail byte has its lead byte before it, no blank, so it
    // is never taken for a line's first.
    const char* data = m_bytes.data();
    const std::size_t size = m_bytes.size();
    for (std::size_t pos = 0; pos < size;) {
        const void* hit = std::memchr(data + pos, '[', size - pos);
        if (!hit)
            break;
        const auto bracket = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        std::size_t start = bracket;
        while (start > 0 && isBlank(data[start - 1]))
            --start;
        if (start == 0 || data[start - 1] == '\n' || data[start - 1] == '\r') {
            addSection(start, bracket);
            pos = m_sections.back().body;
        } else {
            pos = bracket + 1;
        }
    }
    rebuildSlots();
}

void ProfileDocument::addSection(std::size_t header, std::size_t bracket)
{
    LineWalker walker(m_bytes, bracket, m_bytes.size());
    Line line{};
    walker.next(line);
    const std::string_view text = trim(std::string_view(m_bytes).substr(bracket, line.contentEnd - bracket));
    const std::string_view name = headerName(text);
    if (!m_sections.empty())
        m_sections.back().end = header;
    m_sections.push_back({header, line.end, m_bytes.size(),
                          static_cast<std::size_t>(name.data() - m_bytes.data()), name.size(),
                          foldedHash(name), false});
}

void ProfileDocument::rebuildSlots()
{
    std::size_t capacity = 16;
    while (capacity < 2 * m_sections.size() + 2)
        capacity *= 2;
    m_slots.assign(capacity, 0);
    m_names = 0;
    for (std::size_t i = 0; i < m_sections.size(); ++i)
        addToSlots(i);
}

void ProfileDocument::addToSlots(std::size_t i)
{
    if (2 * (m_names + 1) > m_slots.size()) {
        rebuildSlots(); // grows the table, adding section i too
        return;
    }
    Section& s = m_sections[i];
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = s.hash & mask;; slot = (slot + 1) & mask) {
        if (m_slots[slot] == 0) {
            m_slots[slot] = static_cast<std::uint32_t>(i + 1);
            s.first = true;
            ++m_names;
            return;
        }
        const Section& other = m_sections[m_slots[slot] - 1];
        if (other.hash == s.hash && sameName(nameOf(other), nameOf(s))) {
            s.first = false;
            return;
        }
    }
}

const ProfileDocument::Section* ProfileDocument::find(std::string_view section) const
{
    if (m_slots.empty())
        return nullptr;
    const std::string_view name = trim(section);
    const std::uint64_t hash = foldedHash(name);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
        const Section& s = m_sections[m_slots[slot] - 1];
        if (s.hash == hash && sameName(nameOf(s), name))
            return &s;
    }
    return nullptr;
}

std::optional<std::string_view> ProfileDocument::value(std::string_view section,
                                                       std::string_view key) const
{
    const Section* s = find(section);
    if (!s)
        return std::nullopt;
    const std::string_view wanted = trim(key);
    LineWalker walker(m_bytes, s->body, s->end);
    Line line{};
    while (walker.next(line)) {
        const auto k = keyLine(m_bytes, line);
        if (k && sameName(k->name, wanted))
            return k->value;
    }
    return std::nullopt;
}

std::vector<std::string_view> ProfileDocument::sectionNames() const
{
    std::vector<std::string_view> names;
    for (const Section& s : m_sections) {
        if (s.first)
            names.push_back(nameOf(s));
    }
    return names;
}

std::vector<std::pair<std::string_view, std::string_view>>
ProfileDocument::distinctKeys(std::string_view section) const
{
    std::vector<std::pair<std::string_view, std::string_view>> keys;
    const Section* s = find(section);
    if (!s)
        return keys;
    std::unordered_set<std::string> seen;
    LineWalker walker(m_bytes, s->body, s->end);
    Line line{};
    while (walker.next(line)) {
        const auto k = keyLine(m_bytes, line);
        if (k && seen.insert(fold(k->name)).second)
            keys.emplace_back(k->name, k->value);
    }
    return keys;
}

std::vector<std::string_view> ProfileDocument::keyNames(std::string_view section) const
{
    std::vector<std::string_view> names;
    for (const auto& [name, value] : distinctKeys(section))
        names.push_back(name);
    return names;
}

std::vector<std::string> ProfileDocument::sectionLines(std::string_view section) const
{
    std::vector<std::string> lines;
    for (const auto& [name, value] : distinctKeys(section))
        lines.push_back(std::string(name) + "=" + std::string(value));
    return lines;
}

std::optional<ProfileSplice> ProfileDocument::setValue(std::string_view section,
                                                       std::string_view key,
                                                       std::string_view value) const
{
    const std::string keyLineText = std::string(key) + "=" + encodeValue(value) + std::string(kCrLf);
    const Section* s = find(section);
    if (!s) {
        // A new section goes at the end of the file, after a line end of its own.
        ProfileSplice splice;
        splice.pos = m_bytes.size();
        if (!m_bytes.empty() && !endsWithLineEnd(m_bytes))
            splice.insert = kCrLf;
        splice.insert += "[" + std::string(section) + "]" + std::string(kCrLf) + keyLineText;
        splice.section = m_sections.size();
        splice.addsSection = true;
        return splice;
    }

    const std::string_view wanted = trim(key);
    const auto sectionIndex = static_cast<std::size_t>(s - m_sections.data());
    // A new key goes after the section's last key line, or after its "[name]" line.
    std::size_t insertAt = s->body;
    bool lineEndBefore = endsWithLineEnd(std::string_view(m_bytes).substr(0, s->body));
    LineWalker walker(m_bytes, s->body, s->end);
    Line line{};
    while (walker.next(line)) {
        const auto k = keyLine(m_bytes, line);
        if (!k)
            continue;
        if (sameName(k->name, wanted)) {
            if (k->value == value)
                return std::nullopt;
            ProfileSplice splice;
            splice.pos = k->valueStart;
            splice.erase = line.contentEnd - k->valueStart;
            splice.insert = encodeValue(value);
            splice.section = sectionIndex;
            return splice;
        }
        insertAt = line.end;
        lineEndBefore = line.hasLineEnd();
    }
    ProfileSplice splice;
    splice.pos = insertAt;
    splice.insert = (lineEndBefore ? std::string() : std::string(kCrLf)) + keyLineText;
    splice.section = sectionIndex;
    return splice;
}

void ProfileDocument::apply(const ProfileSplice& splice)
{
    m_bytes.replace(splice.pos, splice.erase, splice.insert);
    // A splice that begins with a line end gives one to the file's last line,
    // which had none; when that line is a "[name]" line, the section's body
    // now begins after it, as a fresh parse finds it.
    const bool endsLastLine = splice.erase == 0 && std::string_view(splice.insert).starts_with(kCrLf);
    const auto endHeaderLine = [&](Section& s) {
        if (endsLastLine && s.body == splice.pos)
            s.body += kCrLf.size();
    };
    if (splice.addsSection) {
        if (!m_sections.empty())
            endHeaderLine(m_sections.back());
        const std::size_t header = splice.pos + (endsLastLine ? kCrLf.size() : 0);
        addSection(header, header);
        addToSlots(m_sections.size() - 1);
        return;
    }
    // Offsets after the splice move by the change in length (modulo 2^N, which
    // adds a negative change correctly).
    const std::size_t delta = splice.insert.size() - splice.erase;
    endHeaderLine(m_sections[splice.section]);
    m_sections[splice.section].end += delta;
    for (std::size_t j = splice.section + 1; j < m_sections.size(); ++j) {
        m_sections[j].header += delta;
        m_sections[j].body += delta;
        m_sections[j].end += delta;
        m_sections[j].name += delta;
    }
}

std::optional<std::string> ProfileDocument::withoutKey(std::string_view section,
                                                       std::string_view key) const
{
    const Section* s = find(section);
    if (!s)
        return std::nullopt;
    const std::string_view wanted = trim(key);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    LineWalker walker(m_bytes, s->body, s->end);
    Line line{};
    while (walker.next(line)) {
        const auto k = keyLine(m_bytes, line);
        if (k && sameName(k->name, wanted))
            ranges.emplace_back(line.start, line.end);
    }
    if (ranges.empty())
        return std::nullopt;
    return joinWithout(m_bytes, ranges);
}

std::optional<std::string> ProfileDocument::withoutSection(std::string_view section) const
{
    const Section* first = find(section);
    if (!first)
        return std::nullopt;
    // Every section of the name goes, so that the name reads as missing after.
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (const Section& s : m_sections) {
        if (s.hash == first->hash && sameName(nameOf(s), nameOf(*first)))
            ranges.emplace_back(s.header, s.end);
    }
    return joinWithout(m_bytes, ranges);
}

} // namespace platform
