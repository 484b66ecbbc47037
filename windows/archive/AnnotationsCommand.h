#pragma once
// Archive command 48: the viewer's annotations of the shown page are saved
// into its page row and page file, and the views follow.

#include "platform/dao/Recordset.h"

#include <cstdint>
#include <functional>

namespace tvx::windows {

// What saving changes outside the database: the viewer's changed flag and
// the annotation mark of the page's thumbnail.
struct AnnotationViews {
    std::function<void(bool changed)> setAnnotationsChanged;
    // Only while the thumbnail window is shown: 0-based page position and
    // whether the page has annotations now.
    std::function<void(int position, bool hasAnnotations)> markThumbnail;
    // The shown page (from 1).
    std::function<std::int16_t()> activeImage;
};

// Saves the slot's annotations through the open archive; true when the row
// was saved. What went wrong is shown, and the viewer's changed flag then
// stays set, so the change is not lost silently.
bool Save_Annotations(std::int16_t Slot, dao::Recordset& PageRows, const AnnotationViews& views);

} // namespace tvx::windows
