#include "windows/archive/AnnotationsCommand.h"

#include "archive/records/SaveAnnotations.h"
#include "archive/store/ArchiveStore.h"
#include "services/state/ProgramState.h"
#include "windows/common/ProgramMessage.h"

namespace tvx::windows {

bool Save_Annotations(std::int16_t Slot, dao::Recordset& PageRows, const AnnotationViews& views) {
    const archive::AnnotationsOutcome out =
        archive::Save_Annotations(archive::archiveStore(), Slot, PageRows);
    showNotices(out.notices);
    if (!out.saved) {
        return false;
    }
    if (views.setAnnotationsChanged) {
        views.setAnnotationsChanged(false);
    }
    if (services::programState().ThumbnailsShown && views.markThumbnail && views.activeImage) {
        views.markThumbnail(views.activeImage() - 1, out.hasAnnotations);
    }
    return true;
}

} // namespace tvx::windows
