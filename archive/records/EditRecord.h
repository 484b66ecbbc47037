#pragma once
// Saving an edited record: the edit row's five values and the tagged
// keywords go into the record's Search row, then into the index record and
// keyword-cell text of every page file of the record; the change is
// stamped (changer, change count, time), the used size follows the page
// files that grew or shrank, and the change marker is renamed.
//
// The row comes first and is complete before a page file is touched; a page
// file that cannot be rewritten keeps its old data and is named in the
// outcome (saving again mends it). From before the row commits until every
// page file holds it the record's save marker lies in the archive folder,
// so the clearing up after a killed workstation finishes the page files
// (SaveMarkers.h). Nothing is written to a read-only archive
// or by a user whose level does not allow it. Workstations saving, splitting
// or moving at once take turns (RecordChangeLock), so the page files end
// with the values of the row saved last.

#include "services/messages/Notice.h"
#include "services/state/ProgramState.h"

#include "platform/dao/Database.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tvx::archive {

class ArchiveStore;

struct EditedRecord {
    std::int32_t connect = 0;
    // The edit row's texts; stored without their trailing blanks.
    std::array<QString, 5> fields;
    // Fields the user left as the record showed them: their columns keep
    // exactly what they hold (Null included) whatever the field shows, and
    // the page files take that value.
    std::array<bool, 5> untouched{};
    // The keyword table of the panes (entry 0 empty): its tagged entries
    // become the record's Cells when the archive uses keyword cells and the
    // setting Hide Cells is off. Null: the record's keywords stay.
    const std::vector<services::KeywordEntry>* keywords = nullptr;
    // The database that holds the record: null for the open archive's, or
    // a personal hit list's. Its page files lie in the open archive.
    dao::Database* database = nullptr;
};

enum class EditStatus {
    Saved,        // row and every page file
    PagesPending, // the row is saved; unwrittenPages could not be rewritten
    Refused,      // nothing written: not allowed, or a value does not fit
    Failed,       // nothing written: the record is gone or the engine refused
};

struct EditOutcome {
    EditStatus status = EditStatus::Refused;
    services::Notices notices;     // what the user is told, in order
    std::array<QString, 5> fields; // the values as stored
    std::optional<QString> cells;  // the row's Cells now; none: Null or no such column
    std::int16_t pages = 0;        // page files of the record
    QStringList unwrittenPages;    // page files that keep their old data
    std::int64_t sizeChange = 0;   // bytes the page files grew by

    bool saved() const { return status == EditStatus::Saved; }
};

EditOutcome Save_EditedRecord(ArchiveStore& store, const EditedRecord& record);

} // namespace tvx::archive
