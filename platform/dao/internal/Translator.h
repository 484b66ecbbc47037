#pragma once
// Turns statements of the query language into SQLite SQL that gives the same
// rows: names in square brackets, #date# literals (day numbers), True/False
// (-1/0), "&", IIF, LEFT/MID/RIGHT and the other functions the program uses,
// "= Null" (meant as "is Null"), and LIKE with its own wildcards. Every text
// literal becomes a bound parameter compared in the archive's text order, so
// a typed value can never change the statement. A LIKE on a text column whose
// pattern starts with plain characters also gets a range condition on the
// column, so SQLite can use the column's index, when the statement delivers its
// rows in no order or ordered by that column.

#include "platform/dao/internal/SqlAst.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::dao::internal {

class SchemaCache;

struct BoundParam {
    enum class Kind { Null, Text, Integer, Real } kind = Kind::Null;
    std::string text;
    long long integer = 0;
    double real = 0;
};

// A SELECT over one table, in parts, so a cursor can read it page by page
// in its order: "SELECT <items> FROM <source> WHERE <where> ORDER BY <order>".
struct PagedQuery {
    std::string table;  // the table's real name
    std::string source; // quoted name, with its alias
    std::string rowid;  // "<qualifier>".rowid
    std::string items;
    std::string where; // empty when there is none
    struct Term {
        std::string sql;
        bool descending = false;
    };
    std::vector<Term> order;
    bool orderIsUnique = false; // the order already ends in the row's key
};

struct Translation {
    SqlStatement::Kind kind = SqlStatement::Kind::Select;
    std::string sql;
    std::vector<BoundParam> params;
    std::optional<PagedQuery> paged;
    std::string table; // the written table of UPDATE, DELETE, INSERT
};

Translation translateStatement(std::string_view utf8Sql, SchemaCache& schema);

// A SELECT of the program's own for a statement SQLite keeps (a view): its
// literals are written into the text, which such a statement needs.
std::string translateKeptSelect(std::string_view utf8Select, SchemaCache& schema);

// A criterion of FindFirst and its kin, evaluated against one row whose
// values stand in named columns; its literals are numbered from
// `firstParam` on.
std::string translateCriterion(std::string_view utf8Criterion, int firstParam,
                               std::vector<BoundParam>& params);

} // namespace tvx::dao::internal
