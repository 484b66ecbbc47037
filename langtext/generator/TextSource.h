#pragma once
// Reads the UTF-8 text source of the language table (texts.tsv): one line per
// text number, in table order, with the number and then the nine columns,
// separated by tabs. "\N" marks a cell without text; "\t", "\n", "\r" and
// "\\" are escapes; lines starting with "#" and empty lines are comments.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "langtext/TextNumberRows.h"

namespace tvx::langtext {

struct SourceRow {
    int textNumber = 0;
    int line = 0; // line in the source, for messages
    std::array<std::optional<std::string>, kColumnCount> cells;
};

struct SourceResult {
    std::vector<SourceRow> rows;
    std::string error; // empty when the source is sound
};

// Parses the whole source. Every row of the table must be there exactly once,
// in text-number order; a row is either without text in every column or has
// a text in every column; no cell may be empty (write "x" for a text that is
// not translated).
SourceResult parseTextSource(std::string_view source);

} // namespace tvx::langtext
