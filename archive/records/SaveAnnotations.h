#pragma once
// Saving a page's annotations: the slot's block into the current page row,
// then into the page file.

#include "services/messages/Notice.h"

#include "platform/dao/Recordset.h"

#include <cstdint>

namespace tvx::archive {

class ArchiveStore;

struct AnnotationsOutcome {
    bool saved = false;          // the row, and then the page file, took the block
    bool hasAnnotations = false; // the page has annotations now
    services::Notices notices;   // why nothing was saved
};

// On a read-only archive, or when the row cannot be edited or saved, nothing
// is written and the notices say why (the viewer keeps its changed flag, so
// the change is not lost silently). A saved block renames the change marker.
AnnotationsOutcome Save_Annotations(ArchiveStore& store, std::int16_t Slot,
                                    dao::Recordset& PageRows);

} // namespace tvx::archive
