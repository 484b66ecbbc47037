#pragma once
// Saving a page's annotations: the slot's block into the page row, then into
// the page file.

#include "platform/dao/Recordset.h"

#include <cstdint>
#include <functional>

namespace tvx::archive {

// What Save_Annotations changes outside the database: the viewer's changed
// flag and the annotation mark of the page's thumbnail.
struct AnnotationViews {
    std::function<void(bool changed)> setAnnotationsChanged;
    // Only while the thumbnail window is shown: 0-based page position and
    // whether the page has annotations now.
    std::function<void(int position, bool hasAnnotations)> markThumbnail;
    // The shown page (from 1).
    std::function<std::int16_t()> activeImage;
};

// Stores the slot's annotations in the current page row and then in the page
// file. True when the row was saved. On a read-only archive, or when the row
// cannot be edited or saved, the user is told, nothing is written and the
// viewer's changed flag stays set, so the change is not lost silently.
bool Save_Annotations(std::int16_t Slot, dao::Recordset& PageRows, const AnnotationViews& views);

} // namespace tvx::archive
