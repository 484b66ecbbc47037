/*
 * Builds the conditions of an index search from the typed field rows and the tagged keywords. The
 * lambda holds the input by reference, so a second run after the first from-value is replaced sees
 * the new value. Rows and keywords reach the query as separate groups, which it joins with AND
 * whatever joins the conditions inside each.
 */
#include "search/IndexSearchQuery.h"

namespace tvx::search {

IndexSearch buildIndexSearch(IndexSearchInput input) {
    IndexSearch result;
    auto rowConditions = [&input] {
        std::vector<Condition> conditions;
        for (std::size_t n = 0; n < 5; ++n) {
            if (input.from[n].isEmpty()) {
                continue; // used as typed, not trimmed: blanks count as a value
            }
            const QString column = QStringLiteral("Field") + QString::number(n + 1);
            if (!input.to[n].isEmpty()) {
                conditions.push_back(Condition::between(column, input.from[n], input.to[n]));
            } else {
                conditions.push_back(Condition::like(column, input.from[n]));
            }
        }
        return conditions;
    };
    std::vector<Condition> rows = rowConditions();
    if (rows.empty()) {
        input.from[0] = QStringLiteral("*");
        result.firstFieldDefaulted = true;
        rows = rowConditions();
    }
    std::vector<Condition> cells;
    for (std::int32_t keyword : input.taggedKeywords) {
        // Keyword 12 gives the pattern *@12@*, whose closing @ keeps it from matching 123.
        cells.push_back(
            Condition::like(QStringLiteral("Cells"), QStringLiteral("*@%1@*").arg(keyword)));
    }
    Query& q = result.query;
    q.setCodePage(input.codePage);
    if (input.orCombined) {
        q.whereAny(std::move(rows));
    } else {
        q.whereAll(std::move(rows));
    }
    if (input.keywordsAnd) {
        q.whereAll(std::move(cells));
    } else {
        q.whereAny(std::move(cells));
    }
    return result;
}

} // namespace tvx::search
