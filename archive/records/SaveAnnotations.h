#pragma once
// Saving a page's annotations: the slot's block into the row of page n of
// the record, then into the page file.

#include "services/messages/Notice.h"

#include "platform/dao/Database.h"

#include <cstdint>

namespace tvx::archive {

class ArchiveStore;

struct AnnotationsOutcome {
    bool saved = false;          // the row, and then the page file, took the block
    bool hasAnnotations = false; // the page has annotations now
    services::Notices notices;   // why nothing was saved
};

// The row is page `number` of record `connect` in `database` (the open
// archive's, or a personal list's). On a read-only archive, or when the row
// is gone or cannot be edited or saved, nothing is written and the notices
// say why (the viewer keeps its changed flag, so the change is not lost
// silently). A saved block renames the change marker.
AnnotationsOutcome Save_Annotations(ArchiveStore& store, std::int16_t Slot, dao::Database& database,
                                    std::int32_t connect, std::int16_t number);

} // namespace tvx::archive
