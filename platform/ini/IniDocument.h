#pragma once
// One profile file in memory, kept line by line so that writing a value
// changes that one line and leaves every comment, blank line, unknown line,
// the order of sections and keys and the line endings as they were.
//
// Profile semantics: section and key names match without regard to case
// (code page 1252) and to blanks around them; the first section of a name
// and the first key of a name in it count; values are bytes, taken without
// the blanks around them and never converted.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::ini {

// A name or value that cannot be written without changing what the file
// means: a line break or NUL anywhere, an empty name, a "]" in a section
// name, an "=" in a key, a key that would read back as a section or comment.
class InvalidEntry : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

class IniDocument {
  public:
    IniDocument() = default;

    static IniDocument parse(std::string_view bytes);
    std::string serialize() const;

    // The value of a key, or nothing when the section or key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    bool hasSection(std::string_view section) const;
    // Section names in file order (first spelling of each), and the key names
    // of one section in file order.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    // Sets a key, adding the key at the end of its section or the section at
    // the end of the file when missing. Throws InvalidEntry (and changes
    // nothing) for a name or value that checkEntry refuses.
    void setValue(std::string_view section, std::string_view key, std::string_view value);

    // Throws InvalidEntry when the section, key or value cannot be written.
    static void checkEntry(std::string_view section, std::string_view key, std::string_view value);

  private:
    enum class Kind { Other, Section, Key };
    struct Line {
        std::string text;   // without its line ending
        std::string ending; // "\r\n", "\n", "\r" or "" for a last line without one
        Kind kind = Kind::Other;
        std::string name; // section or key name, blanks trimmed
    };

    static Line classify(std::string text, std::string ending);
    // Index of the first header line of `section`, or -1.
    long findSection(std::string_view section) const;
    // Index of the key line within the section that starts at `header`, or -1.
    long findKey(long header, std::string_view key) const;
    // One past the last line that belongs to the section starting at `header`.
    size_t sectionEnd(long header) const;
    std::string newline() const;

    std::string bom_;
    std::vector<Line> lines_;
};

} // namespace tvx::ini
