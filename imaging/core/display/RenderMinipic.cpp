/*
 * Fits a page into the fixed thumbnail area, lets the region scaler draw it there and then paints
 * the frame and the surroundings over the result. The scaler takes its size from the thumbnail's
 * zoomed fields and its start from the page's paint fields, so both are set before the call. The
 * painting has to come last, since the scaler fills the whole area, background included.
 */
#include "imaging/core/display/RenderMinipic.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/display/ScaleSlotRegion.h"
#include "imaging/core/slots/SlotTable.h"

#include <algorithm>
#include <cstring>

namespace tvx::kvscan {

namespace {
constexpr uint8_t kFrameLevel = 3;
constexpr uint8_t kOutsideLevel = 1;
constexpr uint8_t kOutsideGray = 170;

// A count of 0 is normal: a page as wide as the area leaves nothing to its right.
void paint(uint8_t* row, int x, int count, bool colour, uint8_t level) {
    if (count <= 0) {
        return;
    }
    if (colour) {
        std::memset(row + 3 * x, level == kFrameLevel ? 0 : kOutsideGray,
                    3 * static_cast<std::size_t>(count));
    } else {
        std::memset(row + x, level, static_cast<std::size_t>(count));
    }
}
} // namespace

int16_t RenderMinipic(int slot) {
    ImageSlot* page = usedSlot(slot);
    if (page == nullptr) {
        return rc::BadSlot;
    }
    // A number whose slot is no longer in use counts as no thumbnail.
    if (page->ThumbnailSlot == 0 || usedSlot(page->ThumbnailSlot) == nullptr) {
        page->ThumbnailSlot = 0;
        int16_t r = CreateMinipicSlot(slot);
        if (r != rc::Ok) {
            return r;
        }
    }
    ImageSlot* thumb = usedSlot(page->ThumbnailSlot);
    if (thumb == nullptr || page->Width == 0 || page->Height == 0) {
        return rc::NoThumbnail;
    }
    const uint32_t W = page->Width;
    const uint32_t H = page->Height;
    uint32_t zw = kThumbnailWidth;
    // Width is fitted first, height only if that is too tall: 900 x 300 gives 112 x 37, while 300
    // x 900 would give 336 rows and so becomes 53 x 159.
    uint32_t zh = H * kThumbnailWidth / W;
    if (zh == 0) {
        zh = 1;
    } else if (zh > kThumbnailHeight) {
        zw = std::max<uint32_t>(W * kThumbnailHeight / H, 1);
        zh = kThumbnailHeight;
    }
    thumb->ZoomedWidth = static_cast<uint16_t>(zw);
    thumb->ZoomedHeight = static_cast<uint16_t>(zh);

    // The thumbnail shows the whole page whatever the viewer scrolled to:
    // the mapping starts at the page's corner with clean error terms.
    const uint16_t sx = page->PaintSourceX;
    const uint16_t sy = page->PaintSourceY;
    const int16_t ex = page->PaintErrorX;
    const int16_t ey = page->PaintErrorY;
    page->PaintSourceX = page->PaintSourceY = 0;
    page->PaintErrorX = page->PaintErrorY = 0;
    int16_t r =
        ScaleSlotRegion(page->ThumbnailSlot, slot, 0, 0, kThumbnailWidth, kThumbnailHeight, 0);
    // Restored before the result is looked at, so a failed run also leaves the viewer's position
    // intact.
    page->PaintSourceX = sx;
    page->PaintSourceY = sy;
    page->PaintErrorX = ex;
    page->PaintErrorY = ey;
    if (r != rc::Ok) {
        return r;
    }

    if (globalLock(thumb->Segments[0]) == nullptr) {
        return rc::LockFailed;
    }
    const bool colour = isColourSlot(*thumb);
    const int areaWidth = static_cast<int>(zw);
    const int areaHeight = static_cast<int>(zh);
    for (int y = 0; y < kThumbnailHeight; ++y) {
        uint8_t* row = slotRowFromTop(*thumb, y);
        if (y < areaHeight - 1) {
            // The frame replaces the last column and last row of the page area rather than lying
            // outside it.
            paint(row, areaWidth - 1, 1, colour, kFrameLevel);
            paint(row, areaWidth, kThumbnailWidth - areaWidth, colour, kOutsideLevel);
        } else if (y == areaHeight - 1) {
            paint(row, 0, areaWidth, colour, kFrameLevel);
            paint(row, areaWidth, kThumbnailWidth - areaWidth, colour, kOutsideLevel);
        } else {
            paint(row, 0, kThumbnailWidth, colour, kOutsideLevel);
        }
    }
    return rc::Ok;
}

} // namespace tvx::kvscan
