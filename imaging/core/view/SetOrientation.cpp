// Turning an image slot to an orientation: pixels, annotation coordinates,
// the paint position of the view and the companion slot.

#include "imaging/core/view/SetOrientation.h"

#include "imaging/core/annotations/RotateAnnotations.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/core/view/Rotation.h"
#include "imaging/core/view/ViewState.h"

#include <algorithm>
#include <utility>

namespace tvx::kvscan {

namespace {

struct PaintPosition {
    int x;
    int y;
};

// The paint position that shows the same part of the page after a half
// turn.
PaintPosition afterHalfTurn(PaintPosition p, const ImageSlot& d) {
    return {std::max(0, d.ZoomedWidth - d.Width - p.x),
            std::max(0, d.ZoomedHeight - d.Height - p.y)};
}

// The paint position that keeps the centre of the view after a quarter turn.
PaintPosition afterQuarterTurn(PaintPosition p, const ImageSlot& d) {
    const int halfWidth = d.Width / 2;
    const int halfHeight = d.Height / 2;
    return {std::max(0, d.ZoomedHeight - p.y - halfWidth - halfHeight),
            std::max(0, p.x + halfWidth - halfHeight)};
}

int16_t newTurnedSlot(const ImageSlot& s) {
    int16_t slot = isColourSlot(s)       ? AllocImageSlot(s.Height, s.Width, 8, 3, 0, 0)
                   : s.BitsPerPixel == 8 ? AllocImageSlot(s.Height, s.Width, 8, 0, 0, 0)
                                         : AllocImageSlot(s.Height, s.Width, 1, 1, 0, 0);
    if (slot < 0) {
        return slot;
    }
    ImageSlot& t = *usedSlot(slot);
    // The page's resolutions turn with it.
    t.DpiX = s.DpiY;
    t.DpiY = s.DpiX;
    t.StoredDpiX = s.StoredDpiY;
    t.StoredDpiY = s.StoredDpiX;
    t.RowsAppended = t.Height;
    return slot;
}

} // namespace

int16_t setOrientation(int slot, int angle) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    if (s->DisplaySlot < 0 || s->DisplaySlot >= kSlotCount) {
        return rc::BadRecord;
    }
    if (angle == s->Orientation) {
        return rc::Ok;
    }
    // Only the four orientations exist; any other angle would be recorded
    // without the pixels matching it.
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270) {
        return rc::BadArgument;
    }
    const int turn = (angle - s->Orientation + 360) % 360;
    const bool half = turn == 180 || turn == 270;
    const bool quarter = turn == 90 || turn == 270;
    if (s->BitsPerPixel != 1 && s->BitsPerPixel != 8 && s->BitsPerPixel != 24) {
        return rc::BadArgument;
    }

    // Everything that can fail comes first, so that a failed turn leaves
    // the pixels and the annotations as they were.
    int16_t turned = 0;
    if (quarter) {
        turned = newTurnedSlot(*s);
        if (turned < 0) {
            return turned;
        }
        s = usedSlot(slot);
    }
    if (RotateAnnotations(slot, turn, s->Width, s->Height) != rc::Ok) {
        if (turned > 0) {
            FreeImageSlot(turned, true);
        }
        return rc::Refused;
    }

    ImageSlot* display = s->DisplaySlot != 0 ? usedSlot(s->DisplaySlot) : nullptr;
    PaintPosition paint{s->PaintX, s->PaintY};
    if (half && display != nullptr) {
        paint = afterHalfTurn(paint, *display);
    }
    if (quarter) {
        if (display != nullptr) {
            paint = afterQuarterTurn(paint, *display);
        }
        ImageSlot& t = *usedSlot(turned);
        // Clockwise by 90, or by 270 as one counter-clockwise quarter.
        rotateQuarter(t, *s, turn == 90);
        exchangeSlotPixels(*s, t);
        FreeImageSlot(turned, true);
        if (display != nullptr) {
            std::swap(display->ZoomedWidth, display->ZoomedHeight);
        }
        // The thumbnail showed the page the other way round; the next
        // thumbnail is built from the turned pixels.
        if (s->ThumbnailSlot != 0) {
            FreeImageSlot(s->ThumbnailSlot, true);
            s->ThumbnailSlot = 0;
        }
    } else if (half) {
        rotateHalf(*s);
    }
    if (display != nullptr) {
        s->PaintX = static_cast<uint16_t>(paint.x);
        s->PaintY = static_cast<uint16_t>(paint.y);
        MapPaintPosX(slot, s->DisplaySlot);
        MapPaintPosY(slot, s->DisplaySlot);
    }
    if (s->PixelEditSource != 0 && usedSlot(s->PixelEditSource) != nullptr) {
        setOrientation(s->PixelEditSource, angle);
    }
    s->Orientation = static_cast<uint16_t>(angle);
    s->DisplayDirty = 1;
    return rc::Ok;
}

} // namespace tvx::kvscan
