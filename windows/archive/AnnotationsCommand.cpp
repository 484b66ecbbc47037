/*
 * Hands the save to the archive layer, shows its notices whether or not it succeeded, and lets the
 * caller's callbacks update the views only after a successful save.
 */
#include "windows/archive/AnnotationsCommand.h"

#include "archive/records/SaveAnnotations.h"
#include "archive/store/ArchiveStore.h"
#include "services/state/ProgramState.h"
#include "windows/common/ProgramMessage.h"

namespace tvx::windows {

bool Save_Annotations(archive::ArchiveStore& store, std::int16_t Slot, dao::Database& database,
                      std::int32_t connect, std::int16_t page, const AnnotationViews& views) {
    const archive::AnnotationsOutcome out =
        archive::Save_Annotations(store, Slot, database, connect, page);
    showNotices(out.notices);
    if (!out.saved) {
        return false;
    }
    if (views.setAnnotationsChanged) {
        views.setAnnotationsChanged(false);
    }
    if (services::programState().ThumbnailsShown && views.markThumbnail) {
        // Pages count from 1 and thumbnails from 0: page 1 marks position 0.
        views.markThumbnail(page - 1, out.hasAnnotations);
    }
    return true;
}

} // namespace tvx::windows
