#pragma once
// The rows of table Search that a user may see, as a view of one database
// connection: at level 60 and below the records without the hidden mark,
// above it every record. A query that another program hands over reads
// table Search only through this view (dde/HitListQuery.h), both on the
// connection that checks it and on the one the hit list runs it on (the
// hit list sets it up before each run, a sort included; a count on a
// connection of its own makes it again there), so no part of it, at any
// depth, reads a hidden record.

#include "platform/dao/Database.h"

#include <QString>

#include <cstdint>

namespace tvx::search {

// The view's name; a query handed over never names it itself.
inline const QString kVisibleRowsView = QStringLiteral("tvx_visible_search");

// Sets up the view on `db` for `userLevel` (again when the level changed).
// Raises the engine's numbered error when the database cannot take it.
void prepareVisibleRows(dao::Database& db, std::int16_t userLevel);

} // namespace tvx::search
