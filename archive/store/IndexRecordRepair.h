#pragma once
// A page file carries an index record that names its record and page
// (Connect, page number, page-file number). A split or a move commits the
// page rows first and rewrites the page files after; a workstation killed in
// between leaves page files whose records still name the old record or
// place. The opening that clears up after such a workstation brings every
// page file's record back in line with its row.

#include "platform/dao/Database.h"

#include <QString>

namespace tvx::archive {

// Rewrites Connect, page number and page-file number of every page file in
// `folder` whose index record differs from its page row in `db`; the rest
// of each record stays. A page file that several rows name, or whose record
// cannot be read, is left as it is. The number of page files rewritten.
int repairIndexRecords(dao::Database& db, const QString& folder);

} // namespace tvx::archive
