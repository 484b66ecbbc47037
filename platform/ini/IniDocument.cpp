/*
 * Splits a profile file into lines, each stored with its own ending and a kind, and joins them
 * again unchanged. Lookups first find the section header, then scan up to the next header for the
 * key. classify is the one place that decides what a line means; parsing and writing both go
 * through it, so name and kind stay in step with the text. Section and key positions are indexes
 * into lines_ and hold only until a line is inserted before them.
 */
#include "platform/ini/IniDocument.h"

#include "platform/codepage/Cp1252.h"

namespace tvx::ini {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool hasLineBreakOrNul(std::string_view s) {
    // The explicit length 3 keeps the NUL in the search set; without it the set would end there.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool sameName(std::string_view a, std::string_view b) {
    return codepage::equalsIgnoreCase1252(trim(a), trim(b));
}

// The text of a new section header or key line. Built by appending: GCC 12
// raises a false overlap alarm inside std::string for "[" + std::string(...).
std::string sectionLine(std::string_view section) {
    std::string line = "[";
    line += trim(section);
    line += ']';
    return line;
}

std::string keyLine(std::string_view key, std::string_view value) {
    std::string line(trim(key));
    line += '=';
    line += value;
    return line;
}

} // namespace

IniDocument::Line IniDocument::classify(std::string text, std::string ending) {
    Line line{std::move(text), std::move(ending), Kind::Other, {}};
    std::string_view body = trim(line.text);
    // Blank lines and comments stay Other: they are written back, but no lookup matches them.
    if (body.empty() || body.front() == ';' || body.front() == '#') {
        return line;
    }
    if (body.front() == '[') {
        body.remove_prefix(1);
        size_t close = body.find(']');
        line.kind = Kind::Section;
        // Without a "]" the search gives npos and substr takes the rest, so "[Main" is named Main.
        // Text after the "]" does not count towards the name.
        line.name = std::string(trim(body.substr(0, close)));
        return line;
    }
    // Only the first "=" separates: "a=b=c" is key a, and a line without "=" stays Other.
    size_t eq = body.find('=');
    if (eq != std::string_view::npos) {
        line.kind = Kind::Key;
        line.name = std::string(trim(body.substr(0, eq)));
    }
    return line;
}

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument doc;
    // The mark would otherwise be part of the first line and hide a section header there; it is
    // kept in bom_ for serialize.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        doc.bom_ = std::string(bytes.substr(0, 3));
        bytes.remove_prefix(3);
    }
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            doc.lines_.push_back(classify(std::string(bytes.substr(pos)), ""));
            break;
        }
        size_t next = end + 1;
        // CR LF counts as one ending, so "a\r\nb" gives a with "\r\n" and b with none. A lone CR
        // or LF also ends a line.
        if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') {
            ++next;
        }
        doc.lines_.push_back(classify(std::string(bytes.substr(pos, end - pos)),
                                      std::string(bytes.substr(end, next - end))));
        pos = next;
    }
    return doc;
}

std::string IniDocument::serialize() const {
    std::string out = bom_;
    for (const Line& line : lines_) {
        out += line.text;
        out += line.ending;
    }
    return out;
}

long IniDocument::findSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Section && sameName(lines_[i].name, section)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

size_t IniDocument::sectionEnd(long header) const {
    size_t i = static_cast<size_t>(header) + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section) {
        ++i;
    }
    return i;
}

long IniDocument::findKey(long header, std::string_view key) const {
    size_t end = sectionEnd(header);
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Key && sameName(lines_[i].name, key)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    long header = findSection(section);
    if (header < 0) {
        return std::nullopt;
    }
    long at = findKey(header, key);
    if (at < 0) {
        return std::nullopt;
    }
    std::string_view text = lines_[static_cast<size_t>(at)].text;
    // Cut at the first "=", as in classify: "k = a=b " yields "a=b".
    return std::string(trim(text.substr(text.find('=') + 1)));
}

bool IniDocument::hasSection(std::string_view section) const {
    return findSection(section) >= 0;
}

std::vector<std::string> IniDocument::sections() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (line.kind != Kind::Section) {
            continue;
        }
        bool seen = false;
        for (const std::string& n : names) {
            seen = seen || sameName(n, line.name);
        }
        if (!seen) {
            names.push_back(line.name);
        }
    }
    return names;
}

// Only the first section of that name is listed, and a key that occurs twice in it appears twice.
std::vector<std::string> IniDocument::keys(std::string_view section) const {
    std::vector<std::string> names;
    long header = findSection(section);
    if (header < 0) {
        return names;
    }
    size_t end = sectionEnd(header);
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Key) {
            names.push_back(lines_[i].name);
        }
    }
    return names;
}

void IniDocument::checkEntry(std::string_view section, std::string_view key,
                             std::string_view value) {
    if (hasLineBreakOrNul(section) || hasLineBreakOrNul(key) || hasLineBreakOrNul(value)) {
        throw InvalidEntry("a section, key or value holds a line break");
    }
    std::string_view s = trim(section);
    std::string_view k = trim(key);
    if (s.empty() || s.find(']') != std::string_view::npos) {
        throw InvalidEntry("invalid section name \"" + std::string(section) + "\"");
    }
    // These forms would read back differently: "a=b" would split at its first "=", and a leading
    // "[", ";" or "#" would make classify see a header or comment. A value may hold "=", because
    // only the first one separates.
    if (k.empty() || k.find('=') != std::string_view::npos || k.front() == '[' ||
        k.front() == ';' || k.front() == '#') {
        throw InvalidEntry("invalid key name \"" + std::string(key) + "\"");
    }
}

std::string IniDocument::newline() const {
    // The first ending found speaks for the whole file, also when its lines are mixed.
    for (const Line& line : lines_) {
        if (!line.ending.empty()) {
            return line.ending;
        }
    }
    // Profile files come from and go to Windows workstations as well.
    return "\r\n";
}

void IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value) {
    // Must stay ahead of the first change to lines_, so that a throw leaves the document as it
    // was.
    checkEntry(section, key, value);
    std::string nl = newline();
    long header = findSection(section);
    if (header >= 0) {
        long at = findKey(header, key);
        if (at >= 0) {
            // Keep the line's own spelling of the key and its spacing round "=".
            Line& line = lines_[static_cast<size_t>(at)];
            size_t eq = line.text.find('=');
            size_t valueStart = eq + 1;
            while (valueStart < line.text.size() && isBlank(line.text[valueStart])) {
                ++valueStart;
            }
            // For "Path = old" the prefix is "Path = ", so setting new gives "Path = new".
            std::string prefix = line.text.substr(0, valueStart);
            // With "Path=   " the scan ran to the end of the line, so the prefix falls back to
            // "Path=".
            if (valueStart == line.text.size() && valueStart > eq + 1) {
                prefix = line.text.substr(0, eq + 1); // blanks of an empty value are not spacing
            }
            // Classified anew so that name and kind match the text; the line keeps its ending,
            // even an empty one.
            line = classify(prefix + std::string(value), line.ending);
            return;
        }
        // After the section's last key, so blank lines and comments that
        // lead into the next section stay with it.
        size_t insertAt = static_cast<size_t>(header) + 1;
        size_t end = sectionEnd(header);
        // With no key in the section, insertAt stays right under the header.
        for (size_t i = insertAt; i < end; ++i) {
            if (lines_[i].kind == Kind::Key) {
                insertAt = i + 1;
            }
        }
        // The line before may be the file's last and lack an ending; the new key would then be
        // glued to it.
        if (lines_[insertAt - 1].ending.empty()) {
            lines_[insertAt - 1].ending = nl;
        }
        lines_.insert(lines_.begin() + static_cast<long>(insertAt),
                      classify(keyLine(key, value), nl));
        return;
    }
    if (!lines_.empty()) {
        if (lines_.back().ending.empty()) {
            lines_.back().ending = nl;
        }
        // One blank line sets the new section apart, unless the file already ends with one.
        if (!trim(lines_.back().text).empty()) {
            lines_.push_back(classify("", nl));
        }
    }
    lines_.push_back(classify(sectionLine(section), nl));
    lines_.push_back(classify(keyLine(key, value), nl));
}

} // namespace tvx::ini
