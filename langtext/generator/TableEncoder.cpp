/*
 * Works in two passes over the same rows. The first converts the cells row by row and column by
 * column, appends the bytes to one block and records where each text starts; the second prints
 * that block and the offsets as C++ source. Both passes number the cells in the same order, so the
 * second must get the rows the table was encoded from. A failed conversion ends the first pass
 * with an error and a partly filled table, so the error has to be checked before source is
 * written.
 */
#include "langtext/generator/TableEncoder.h"

#include "langtext/TextTable.h"
#include "platform/codepage/CodePage.h"

#include <cstdio>

namespace tvx::langtext {
namespace {

// Indexed by column and used only in error messages, so the order must match the table's columns.
constexpr const char* kColumnNames[kColumnCount] = {
    "German",
    "English",
    "French",
    "Japanese",
    "Chinese (traditional)",
    "Chinese (simplified)",
    "English (second set)",
    "Swedish",
    "Dutch",
};

// Length of the UTF-8 sequence at the start of `s` (1 for a stray byte).
size_t sequenceLength(std::string_view s) {
    // Reads the first byte unchecked, so the view must not be empty.
    const auto lead = static_cast<unsigned char>(s[0]);
    const size_t n = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 1;
    // A sequence cut off by the end of the text is shortened to what is left; the result is at
    // least 1, so a caller's loop always advances.
    return n <= s.size() ? n : s.size();
}

// Names the first character of `utf8` that `codePage` cannot hold.
std::string firstUnconvertible(std::string_view utf8, int codePage) {
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = sequenceLength(utf8.substr(i));
        const std::string_view one = utf8.substr(i, n);
        bool lossy = false;
        // Each character is converted alone and only the lossy flag is looked at, which pins the
        // failure to one character.
        codepage::fromUtf8(one, codePage, &lossy);
        if (lossy) {
            std::string bytes;
            for (unsigned char c : one) {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%02X", c);
                bytes.append(bytes.empty() ? "" : " ").append(hex);
            }
            return std::string("\"")
                .append(one)
                .append("\" (UTF-8 bytes ")
                .append(bytes)
                .append(")");
        }
        i += n;
    }
    // Reached when no single character was flagged, although the text as a whole was refused.
    return "a character";
}

void appendLiteralByte(std::string& out, unsigned char c) {
    // A question mark is escaped too, because two in a row could begin a trigraph.
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
        out.push_back(static_cast<char>(c));
        return;
    }
    // Three octal digits always, so a following digit never joins the escape.
    char escape[5];
    // Byte 0xE4 becomes \344: four characters and the NUL fill the buffer exactly.
    std::snprintf(escape, sizeof escape, "\\%03o", c);
    out += escape;
}

} // namespace

int codePageOfColumn(int column) {
    // Languages are numbered from 1, columns from 0: column 8 asks for language 9.
    return codepage::codePageOfLanguage(column + 1);
}

EncodedTable encodeTable(const std::vector<SourceRow>& rows) {
    EncodedTable table;
    table.offsets.reserve(rows.size() * kColumnCount);
    for (const SourceRow& row : rows) {
        for (int column = 0; column < kColumnCount; ++column) {
            const auto& cell = row.cells[static_cast<size_t>(column)];
            // A missing cell differs from an empty text, which gets a real offset and a lone NUL.
            if (!cell) {
                table.offsets.push_back(kNoText);
                continue;
            }
            const int codePage = codePageOfColumn(column);
            bool lossy = false;
            const auto bytes = codepage::fromUtf8(*cell, codePage, &lossy);
            if (!bytes || lossy) {
                table.error = "line " + std::to_string(row.line) + ": text " +
                              std::to_string(row.textNumber) + ", column " +
                              std::to_string(column) + " (" + kColumnNames[column] +
                              "): code page " + std::to_string(codePage) + " cannot hold " +
                              firstUnconvertible(*cell, codePage) + " in \"" + *cell + "\"";
                return table;
            }
            // The offset is taken before the text is appended: if the first text is "OK", it
            // starts at 0 and fills three bytes with its NUL, so the next starts at 3.
            table.offsets.push_back(static_cast<uint32_t>(table.bytes.size()));
            table.bytes += *bytes;
            table.bytes.push_back('\0');
        }
    }
    return table;
}

std::string tableSource(const EncodedTable& table, const std::vector<SourceRow>& rows) {
    std::string out;
    out.reserve(table.bytes.size() * 2 + table.offsets.size() * 12);
    out += "// Generated at build time from the interface text source (texts.tsv) by\n"
           "// make_text_table: edit the source, not this file.\n\n"
           "#include \"langtext/TextTable.h\"\n\n"
           "namespace tvx::langtext {\n\n"
           "// Every text in its column's code page, NUL-terminated, row by row.\n"
           "extern const char kTextBytes[] =\n";
    // Running index over all cells; it must also advance for cells without text, which is why the
    // loop header increments it.
    size_t cell = 0;
    for (const SourceRow& row : rows) {
        out += "    // " + std::to_string(row.textNumber) + "\n";
        for (int column = 0; column < kColumnCount; ++column, ++cell) {
            const uint32_t offset = table.offsets[cell];
            if (offset == kNoText) {
                continue;
            }
            out += "    \"";
            for (size_t i = offset; table.bytes[i] != '\0'; ++i) {
                appendLiteralByte(out, static_cast<unsigned char>(table.bytes[i]));
            }
            // The NUL is written out because adjacent literals are joined without one; leaving it
            // out would merge texts and shift every later offset.
            out += "\\000\"\n";
        }
    }
    // The literal's own terminating NUL follows the last text's.
    out += "    \"\";\n\n"
           "// Offset of each cell's text in kTextBytes, nine cells (one row) a line.\n"
           "extern const uint32_t kCellOffsets[kCellCount] = {\n";
    // The second walk starts again at the first cell; the array is declared with kCellCount
    // entries, so fewer rows would leave zeros at its end, which read as offset 0 and not as
    // kNoText.
    cell = 0;
    for (const SourceRow& row : rows) {
        out += "    ";
        for (int column = 0; column < kColumnCount; ++column, ++cell) {
            const uint32_t offset = table.offsets[cell];
            out += offset == kNoText ? std::string("kNoText") : std::to_string(offset) + "u";
            out += ", ";
        }
        out += "// " + std::to_string(row.textNumber) + "\n";
    }
    out += "};\n\n} // namespace tvx::langtext\n";
    return out;
}

} // namespace tvx::langtext
