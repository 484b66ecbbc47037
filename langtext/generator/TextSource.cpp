/*
 * Turns the tab-separated text source into table rows, one physical line at a time, and stops at
 * the first fault. Each line is cut into raw fields before its escapes are undone, so an escaped
 * tab inside a cell cannot act as a separator. The number in front is compared with the one
 * textNumberOfRow gives for the next free row, so a gap, a duplicate and a swapped pair all fail
 * the same check. After a fault the rows read so far stay in the result, so callers must look at
 * the error before they use them.
 */
#include "langtext/generator/TextSource.h"

#include <charconv>

namespace tvx::langtext {
namespace {

// Compared with the raw cell, before unescaping. It must be the whole cell: inside a longer one,
// unescape meets a capital N and refuses it.
constexpr std::string_view kNoTextMark = "\\N";

// The views point into the line and live only as long as it does. Empty fields are kept, so n tabs
// give n + 1 fields and a doubled tab shows up as an empty cell.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// Undoes the escapes of one cell; nothing when an escape is unknown.
std::optional<std::string> unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out.push_back(field[i]);
            continue;
        }
        // A lone backslash at the end has no letter to read, and the step below would run past the
        // field.
        if (i + 1 == field.size()) {
            return std::nullopt;
        }
        // Stepping over the letter here keeps pairs together: two backslashes and a t give a
        // backslash and a t, not a tab.
        switch (field[++i]) {
        case '\\':
            out.push_back('\\');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::string at(int line) {
    return "line " + std::to_string(line) + ": ";
}

} // namespace

SourceResult parseTextSource(std::string_view source) {
    SourceResult result;
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) {
            end = source.size();
        }
        std::string_view line = source.substr(pos, end - pos);
        pos = end + 1;
        // Counted before comments and empty lines are skipped, so messages give the line number an
        // editor shows.
        ++lineNumber;
        // Accepts sources with CRLF line ends; otherwise the carriage return would become part of
        // the last column's text.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }

        const auto fields = splitTabs(line);
        if (fields.size() != kColumnCount + 1) {
            result.error = at(lineNumber) + "expected a text number and " +
                           std::to_string(kColumnCount) + " tab-separated columns, found " +
                           std::to_string(fields.size()) + " fields";
            return result;
        }

        SourceRow row;
        row.line = lineNumber;
        const auto [ptr, ec] =
            std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), row.textNumber);
        // from_chars stops at the first character that is no digit, so "5a" reads as 5; only the
        // end pointer shows the rest. An empty or overflowing number sets the error code.
        if (ec != std::errc() || ptr != fields[0].data() + fields[0].size()) {
            result.error = at(lineNumber) + "the first field is not a text number";
            return result;
        }
        // The count of rows accepted so far is the index of this one; comment lines do not move
        // it.
        const int rowIndex = static_cast<int>(result.rows.size());
        const auto expected = textNumberOfRow(rowIndex);
        if (!expected) {
            result.error =
                at(lineNumber) + "more rows than the table's " + std::to_string(kRowCount);
            return result;
        }
        if (row.textNumber != *expected) {
            result.error = at(lineNumber) + "text number " + std::to_string(row.textNumber) +
                           " where row " + std::to_string(rowIndex) + " needs " +
                           std::to_string(*expected);
            return result;
        }

        int withoutText = 0;
        for (int column = 0; column < kColumnCount; ++column) {
            const std::string_view field = fields[static_cast<size_t>(column) + 1];
            if (field == kNoTextMark) {
                ++withoutText;
                continue;
            }
            auto text = unescape(field);
            if (!text) {
                result.error =
                    at(lineNumber) + "unknown escape in column " + std::to_string(column);
                return result;
            }
            // Tested apart from the no-text mark, so a forgotten translation is not taken for a
            // cell without text.
            if (text->empty()) {
                result.error = at(lineNumber) + "empty text in column " + std::to_string(column) +
                               " (write x for a text without translation)";
                return result;
            }
            // The exports measure a text with strlen, so a NUL inside would cut it short.
            if (text->find('\0') != std::string::npos) {
                result.error = at(lineNumber) + "NUL character in column " + std::to_string(column);
                return result;
            }
            row.cells[static_cast<size_t>(column)] = std::move(*text);
        }
        if (withoutText != 0 && withoutText != kColumnCount) {
            result.error = at(lineNumber) + "a row is either without text in every column or " +
                           "has a text in every column";
            return result;
        }
        result.rows.push_back(std::move(row));
    }
    // Only too few rows can get here; one too many has already stopped in the loop.
    if (result.rows.size() != static_cast<size_t>(kRowCount)) {
        result.error = "the source holds " + std::to_string(result.rows.size()) +
                       " rows, the table " + std::to_string(kRowCount);
    }
    return result;
}

} // namespace tvx::langtext
