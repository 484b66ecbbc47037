#pragma once
// The index search as a query value over table Search: one condition per
// filled field row (a range with BETWEEN when the to-value is given, else
// LIKE with the engine's wildcards as typed), rows joined by AND or OR in
// one pair of parentheses, then the tagged keywords in another. Every typed
// value is a literal of the value, so it can change nothing but the text
// compared.

#include "search/Query.h"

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

struct IndexSearch {
    // Without the hidden-record part and without an order: the archive
    // window adds both when it runs it.
    Query query{Query::Kind::Index};
    // No row was filled: the first from-value became "*" (every row whose
    // Field1 is not Null); the window shows it.
    bool firstFieldDefaulted = false;
};

IndexSearch buildIndexSearch(IndexSearchInput input);

} // namespace tvx::search
