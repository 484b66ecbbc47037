#pragma once
// Combining records of the hit list: the rows come in hit-list order,
// sorted by one column, and every run of neighbouring rows whose values in
// that column are equal (letter case and surrounding blanks aside) becomes
// the run's first record, which takes the pages of the others after its
// own, in order. The absorbed records' rows (their capture rows with them)
// go; their page rows, word hits and page files' index records follow
// the first record. A row without a value starts no run and joins none.
//
// The database changes in one transaction. Every page file's index record
// is read before anything changes: one that cannot be read stops the
// command with nothing changed. The records are written after the commit;
// a page file that refuses is reported by its path.

#include "services/messages/Notice.h"

#include "platform/dao/Database.h"
#include "platform/dao/Variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tvx::archive {

class ArchiveStore;

// The run key of a value: its text, upper-cased, without surrounding
// blanks; none for Null.
std::optional<QString> combineKey(const dao::Variant& value, int codePage = 1252);

struct CombineRow {
    std::int32_t connect = 0;
    std::optional<QString> key; // as combineKey gives it
};

struct CombineRequest {
    std::vector<CombineRow> rows; // in hit-list order
    // The hit list's database (the personal list's has its own); null: the
    // open archive's.
    dao::Database* database = nullptr;
};

struct CombineOutcome {
    std::int32_t error = 0; // 0 when every step went through
    services::Notices notices;
    int recordsKept = 0;    // first records that took pages
    int recordsRemoved = 0; // records absorbed
    int pagesMoved = 0;
    QStringList unwrittenPages;
};

CombineOutcome Combine_Records(ArchiveStore& store, const CombineRequest& request);

} // namespace tvx::archive
