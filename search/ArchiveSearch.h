#pragma once
// The archive window's side of a search: which query a run uses, the
// condition that keeps hidden records from level-60 users, and the hit
// list's order. A hit list remembers its query without a sort clause
// (HitListQuery); sorting appends a clause to that query, so a full-text
// list stays a full-text list and no sort ever cuts a query's text.
//
// Sort columns come from one fixed table (orderClause); values reach the
// query text only through dao::QuoteLiteral or as numbers.

#include <QString>

#include <cstdint>

namespace tvx::search {

// Whether a sort by that code carries over to later searches: the field,
// pages and disk-number orders do; the scan and change columns (12-15)
// sort the list at hand only. The order itself is orderClause's
// (HitListOrder.h), the one table from sort code to column.
bool sortCodeIsKept(std::int16_t sortCode);

// The condition that keeps records whose note begins with "X" from users
// of level 60.
QString hiddenRecordCondition();
// The user level that sees no hidden record.
constexpr std::int16_t kHiddenRecordLevel = 60;

// Where the parts of a statement begin, found outside quoted literals,
// bracketed names, parentheses and comments: -1 for a part it lacks.
struct StatementShape {
    int where = -1;   // the keyword WHERE
    int groupBy = -1; // GROUP BY
    int having = -1;  // HAVING
    int orderBy = -1; // ORDER BY
};
StatementShape statementShape(const QString& sql);

// The statement with the hidden-record condition joined to its own
// conditions, so that it restricts the whole result: "WHERE (a OR b) AND
// <condition>"; a statement without WHERE gets one before its GROUP BY or
// ORDER BY. A literal holding WHERE, ORDER BY or brackets stays untouched.
QString withHiddenRecordCondition(const QString& sql);

// Every record of table Search (at level 60 without the hidden ones).
QString listAllQuery(std::int16_t userLevel);

// The page rows of a record, in page order.
QString pageRowsQuery(std::int32_t connect);

// The query of the current hit list: its statement without a sort clause
// and the order it is shown in (" ORDER BY ..."; a full-text list's own
// order by hits, a stored search's sort, or the chosen column's clause).
// Sorting replaces the order and keeps the statement.
struct HitListQuery {
    enum class Kind { None, Index, FullText, Stored, ListAll };
    Kind kind = Kind::None;
    QString base;
    QString order;

    QString recordSource() const { return base + order; }
    // A statement split at its trailing ORDER BY.
    static HitListQuery of(Kind kind, const QString& sql);
};

} // namespace tvx::search
