#pragma once
// Turns the parsed text source into the library's table: every text converted
// from UTF-8 to its column's code page and packed into one block, then
// written out as a C++ source file of constant data.

#include <cstdint>
#include <string>
#include <vector>

#include "langtext/generator/TextSource.h"

namespace tvx::langtext {

// Code page of a table column (0-8).
int codePageOfColumn(int column);

struct EncodedTable {
    std::string bytes;             // every text, NUL-terminated, back to back
    std::vector<uint32_t> offsets; // per cell; kNoText for a cell without text
    std::string error;             // empty when every text could be converted
};

// Converts every cell. Fails on the first character that a column's code page
// cannot hold (or on bytes that are not UTF-8), naming the text number, the
// column and the character, because a text shown as "?" is worse than a
// build that stops.
EncodedTable encodeTable(const std::vector<SourceRow>& rows);

// The C++ source that defines kTextBytes and kCellOffsets (TextTable.h).
std::string tableSource(const EncodedTable& table, const std::vector<SourceRow>& rows);

} // namespace tvx::langtext
