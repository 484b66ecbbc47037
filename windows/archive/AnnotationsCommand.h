#pragma once
// Archive command 48: the viewer's annotations of the shown page are saved
// into its page row and page file, and the views follow.

#include "platform/dao/Database.h"

#include <cstdint>
#include <functional>

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::windows {

// What saving changes outside the database: the viewer's changed flag and
// the annotation mark of the page's thumbnail.
struct AnnotationViews {
    std::function<void(bool changed)> setAnnotationsChanged;
    // Only while the thumbnail window is shown: 0-based page position and
    // whether the page has annotations now.
    std::function<void(int position, bool hasAnnotations)> markThumbnail;
};

// Saves the slot's annotations into page `page` of record `connect` (its
// row in `database`, the open archive's or a personal list's); true when
// the row was saved. What went wrong is shown, and the viewer's changed
// flag then stays set, so the change is not lost silently.
bool Save_Annotations(archive::ArchiveStore& store, std::int16_t Slot, dao::Database& database,
                      std::int32_t connect, std::int16_t page, const AnnotationViews& views);

} // namespace tvx::windows
