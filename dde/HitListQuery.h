#pragma once
// A query that another program hands over for the hit list (DDE command
// SET_SQL_QUERY). It is outside input that becomes SQL, so before the hit
// list runs it, it is tried on a read-only connection of its own whose
// authorizer lets it do nothing but read table Search: one SELECT, no other
// table, no write, no attached file, no setting changed. At the level of a
// user who may not see hidden records the query value joins the
// hidden-record condition to the parsed statement, so a client cannot list
// what the user may not see.

#include "search/Query.h"

#include "platform/dao/Database.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tvx::dde {

struct CheckedQuery {
    QString sql;   // what the hit list is to run; empty when refused
    QString error; // why the query was refused
    explicit operator bool() const { return !sql.isEmpty(); }
};

// The hidden-record condition of the query language (a record without a
// note is not hidden).
inline const QString kHiddenRecordCondition = search::hiddenRecordCondition();

// The query value of a client's statement: with `userLevel` 60 or below it
// keeps hidden records out.
search::Query clientQuery(const QString& select, std::int16_t userLevel);

// Checks `query` against the archive database `databasePath` by running
// it whole, within `budget` (a query that takes longer is refused; the
// budget's callback keeps the windows live meanwhile). Its rows must carry
// every column of table Search, as the hit list and the record shown read
// them. Whatever goes wrong is a refusal with the engine's numbered error;
// nothing is thrown.
CheckedQuery Check_HitListQuery(const QString& databasePath, const search::Query& query,
                                const dao::StatementBudget& budget = {});

} // namespace tvx::dde
