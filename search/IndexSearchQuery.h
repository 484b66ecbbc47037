#pragma once
// The index search turned into a query over table Search: one condition per
// filled field row (a range with BETWEEN when the to-value is given, else
// LIKE with the engine's wildcards as typed), rows joined by AND or OR and
// kept in one pair of parentheses, then the tagged keywords. Every typed
// value enters the text only as a quoted literal (dao::QuoteLiteral), so a
// value can change nothing but the text compared.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace tvx::search {

struct IndexSearchInput {
    // Row n (0-4) compares Field(n+1); an empty from-value skips the row.
    std::array<QString, 5> from;
    std::array<QString, 5> to;
    bool orCombined = false;
    // Keyword numbers of the tagged keyword cells, in table order.
    std::vector<std::int32_t> taggedKeywords;
    bool keywordsAnd = false; // "Cells Search" 2
    int codePage = 1252;
};

struct IndexSearchQuery {
    QString sql;
    // No row was filled: the first from-value became "*" (every row whose
    // Field1 is not Null); the window shows it.
    bool firstFieldDefaulted = false;
};

// SELECT * FROM Search WHERE (rows)[ AND (keywords)], without a sort clause.
IndexSearchQuery buildIndexSearch(IndexSearchInput input);

// A typed value as a text literal of the query language.
QString quotedValue(const QString& value, int codePage = 1252);

} // namespace tvx::search
