#pragma once
// The sort order of a hit list: HitlistSortColumn (the hit-list column
// turned into the archive's order numbering) as an ORDER BY clause, and a
// query with its sort clause replaced. Both work on the query text only, so
// the archive window, the combine tool and the tests build the same order.

#include <QString>

#include <cstdint>

namespace tvx::search {

// HitlistSortColumn of a hit-list grid column: c - 1 below column 7, else c.
std::int16_t sortColumnOfGridColumn(std::int16_t gridColumn);

// " ORDER BY <column> ASC, Connect" (DESC when descending) for a sort column:
// 0-4 Field1-Field5, 5 Pages, 7, 9 and 11 Disknumber (the media id shows the
// disk number), 12 UserName, 13 ScanDateTime, 14 Changer, 15
// LastChangeDateTime. Any other value names no column of table Search and
// sorts by Connect alone.
QString orderClause(std::int16_t sortColumn, bool descending);

// The query without its own sort clause: the last ORDER BY that stands
// outside text literals, bracketed names and parentheses is cut off with
// everything after it. A typed value holding "ORDER BY" stays in its literal.
QString withoutOrderClause(const QString& sql);

// The query sorted by `clause` (as orderClause gives it) in place of its own.
QString withOrderClause(const QString& sql, const QString& clause);

} // namespace tvx::search
