#pragma once
// What must hold of a record's page files after edits: each carries the
// record's index fields and keyword cells as its row holds them (a page
// stored from the post-index row holds that row's values until the record
// is next saved; a record whose save marker was found has been saved).

#include "platform/dao/Database.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <set>

namespace tvx::stress {

// Adds a problem for every page file of a record in `db` (whose page files
// lie in `folder`) whose index record holds other field values, or whose
// keyword-cell text differs from the record's Cells. The pages stored from
// the post-index row are compared too where their record is in `saved`.
void checkPageFields(dao::Database& db, const QString& folder, const std::set<std::int32_t>& saved,
                     QStringList& problems);

} // namespace tvx::stress
