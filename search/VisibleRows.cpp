/*
 * Takes the list-all query, hides marked records up to kHiddenRecordLevel and defines its SQL as a
 * temporary view.
 */
#include "search/VisibleRows.h"

#include "search/Query.h"

#include "platform/codepage/QtCodePage.h"

namespace tvx::search {

void prepareVisibleRows(dao::Database& db, std::int16_t userLevel) {
    Query rows = Query::listAll();
    rows.hideHiddenRecords(userLevel <= kHiddenRecordLevel);
    db.DefineTemporaryView(kVisibleRowsView.toStdString(), codepage::fromQString(rows.sql(), 1252));
}

} // namespace tvx::search
