#pragma once
// Restructuring the documents of the open archive: splitting a record at a
// page, and moving a page to another place in its record. Each operation
// changes the database in one transaction, then the page files' index
// records, and hands back what it did and what the user should be told; the
// store announces the change (recordSplit, pageMoved) for the windows.

#include "archive/store/PageList.h"
#include "services/messages/Notice.h"

#include "platform/dao/Database.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace tvx::archive {

class ArchiveStore;

// What a split or move did.
struct RestructureOutcome {
    std::int32_t error = 0;      // 0 when every step went through
    services::Notices notices;   // what the user is told, in order
    std::int32_t newConnect = 0; // the split's new record
    std::int16_t newPage = 0;    // the moved page's new number
    QStringList unwrittenPages;  // page files whose index record could not be rewritten
};

struct SplitRequest {
    std::int32_t OldConnect = 0;
    std::int16_t SplitPage = 0; // the page shown: the first page of the new record
    std::int16_t PageCount = 0; // Pages of the shown record
    // The personal hit list: its own database, the FromFolder columns, no
    // full-text rows; page files lie in the open archive all the same.
    bool PersonalList = false;
    dao::Database* Database = nullptr; // null: the open archive's database
};

// Splits a record: the pages before SplitPage stay, SplitPage and all after
// it become a new record with the same index fields and, as its Cells, the
// keywords those pages carry. A lock conflict is
// tried again (SplitRetry) before it is reported.
RestructureOutcome Split_Record(ArchiveStore& store, const SplitRequest& request);

// Moving the shown page to a position the user types is a question between
// two steps: the question (or why none is asked), then the move with the
// answer.
struct MoveQuestion {
    bool refused = false; // no move now: the notices say why
    services::Notices notices;
    QString prompt; // "New position (1-<pages>)"
    QString title;
};
MoveQuestion prepareMoveImage(const ArchiveStore& store, const ShownRecord& shown);
// Moves the shown page to the typed position: a number, rounded half to
// even, between 1 and the page count. An empty answer (Cancel) moves
// nothing and tells nothing.
RestructureOutcome Move_ImageTo(ArchiveStore& store, const ShownRecord& shown,
                                const QString& typedPosition);

// Moves page OldIndex of the shown record to NewIndex (a drop on a
// thumbnail).
RestructureOutcome Move_Image(ArchiveStore& store, const ShownRecord& shown, std::int16_t OldIndex,
                              std::int16_t NewIndex);

} // namespace tvx::archive
