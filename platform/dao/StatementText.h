#pragma once
// Statements of the query language as text that the program hands on, read
// and written back whole: a condition is joined to a statement in its tree,
// never by pasting text around it, so nothing in the statement can close a
// parenthesis early or start a second part that the condition misses.

#include <cstddef>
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

// What a statement that another program hands over may read: one table,
// and that only through a view of the rows its user may see.
struct ReadThrough {
    std::string table; // the one table the statement may name
    std::string view;  // what every naming of that table reads instead
    std::string key;   // the table's key column
    // The most literals (texts, numbers, dates) the statement may hold.
    std::size_t maxLiterals = 2000;
};

// `select` read as one SELECT and written back so that it reads nothing but
// `how.view`: every naming of `how.table`, at any depth (the SELECTs it
// unites, its joins, subqueries in FROM, in the select list, in WHERE,
// HAVING and ORDER BY, under EXISTS and IN), reads the view under the name
// it had, so its column references keep their meaning. The statement then
// stands in a SELECT that passes on only the rows whose `how.key` is a key
// of the view, so no row it makes up can name a record the view leaves
// out. Bytes of `codePage` in and out. Raises 3112 (no read permission)
// naming any other table the statement reads, 3360 for more literals than
// `how.maxLiterals` or a statement nested too deep, 3129 for another kind
// of statement, 3075 for a syntax error.
std::string ReadThroughView(std::string_view select, const ReadThrough& how, int codePage = 1252);

// `select` read as one SELECT (with the SELECTs it unites) with its order
// replaced by `orderBy` (" ORDER BY a DESC, b", the program's own text; an
// empty text drops the order), written back as text. Bytes of `codePage`;
// the same numbered errors.
std::string ReorderSelect(std::string_view select, std::string_view orderBy, int codePage = 1252);

} // namespace tvx::dao
