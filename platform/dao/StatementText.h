#pragma once
// Statements of the query language as text that the program hands on, read
// and written back whole: a condition is joined to a statement in its tree,
// never by pasting text around it, so nothing in the statement can close a
// parenthesis early or start a second part that the condition misses.

#include <string>
#include <string_view>

namespace tvx::dao {

// `select` read as one SELECT (with the SELECTs it unites), `condition` (an
// expression) joined with AND to the conditions of each of them, written
// back as text. Both are bytes of `codePage`, and so is the result. Raises
// the engine's numbered error for anything else: 3129 for another kind of
// statement, 3075 for a syntax error, 3360 for a statement nested too deep.
std::string RestrictSelect(std::string_view select, std::string_view condition,
                           int codePage = 1252);

// `select` read as one SELECT (with the SELECTs it unites) with its order
// replaced by `orderBy` (" ORDER BY a DESC, b", the program's own text; an
// empty text drops the order), written back as text. Bytes of `codePage`;
// the same numbered errors.
std::string ReorderSelect(std::string_view select, std::string_view orderBy, int codePage = 1252);

} // namespace tvx::dao
