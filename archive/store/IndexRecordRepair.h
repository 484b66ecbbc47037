#pragma once
// A page file carries an index record that names its record and page
// (Connect, page number, page-file number) and holds the record's index
// fields, and its keyword cells. A split or a move commits the page rows
// first and rewrites the page files after, and so does saving an edited
// record with its Search row; a workstation killed in between leaves page
// files whose records still name the old record or place, or hold the old
// field values and keywords. The opening that clears up after such a
// workstation brings every page file back in line with its rows.

#include "platform/dao/Database.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace tvx::archive {

// Rewrites Connect, page number and page-file number of every page file in
// `folder` whose index record differs from its page row in `db`, and its
// five index fields and keyword cells where they differ from its record's
// Search row; the rest of each record stays. A page stored from the
// post-index row keeps the fields and keywords it holds (they are that row's
// until the record is next saved), unless its record's save was cut short
// (its save marker lies in the folder, SaveMarkers.h): every page of such a
// record not yet rewritten gets its row's fields and keywords with the
// stamp of a save, and the marker goes once they are all written. A page
// file that several rows name, or
// whose record cannot be read, is left as it is. Each page file is
// rewritten through the imaging library as a save rewrites it, so a repair
// cut short is taken up again by the next one. `progress` hears how far the
// work got (done, total; a total of 0 while the rows are read).
struct IndexRepair {
    int rewritten = 0;       // page files rewritten
    int savesFinished = 0;   // records whose cut-short save was finished
    int importsFinished = 0; // their page files stored from the post-index row, rewritten
};
IndexRepair
repairIndexRecords(dao::Database& db, const QString& folder,
                   const std::function<void(std::int64_t, std::int64_t)>& progress = {});

} // namespace tvx::archive
