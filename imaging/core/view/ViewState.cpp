/*
 * Keeps the view fields of a page slot in step with its display slot and reports page data as a
 * byte record. setPaintPos and setZoom store a new value first and then call MapPaintPosX or
 * MapPaintPosY, which read it back and derive the source column or row with its error term. The
 * paint position lives in the page slot, the zoomed size in the display slot found through
 * DisplaySlot. Changes end in DisplayDirty or a pending scroll flag; nothing is drawn here.
 */
#include "imaging/core/view/ViewState.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/display/ScaleSlotRegion.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tvx::kvscan {

namespace {
// Shared by the lower zoom bound in setZoom and the limit given to columnStepping, so both agree
// on the strongest reduction.
constexpr uint32_t kMaxReduction = 128;

// Zero in DisplaySlot means that the page has no display, so callers have just one null case to
// test.
ImageSlot* displayOf(const ImageSlot& s) {
    return s.DisplaySlot == 0 ? nullptr : usedSlot(s.DisplaySlot);
}
} // namespace

// Walks one cell for each zoomed column left of the paint position, carrying the error along, so
// the cost grows with PaintX. If a size is zero, the earlier results stay.
void MapPaintPosX(int slot, int displaySlot) {
    ImageSlot* s = usedSlot(slot);
    ImageSlot* d = usedSlot(displaySlot);
    if (s == nullptr || d == nullptr || s->Width == 0 || d->ZoomedWidth == 0) {
        return;
    }
    const uint32_t width = s->Width;
    ColumnStepping stepping = columnStepping(width, d->ZoomedWidth, kMaxReduction);
    uint32_t column = 0;
    int32_t error = 0;
    for (uint32_t i = 0; i < s->PaintX; ++i) {
        column += stepping.nextCell(error);
        if (column > width) {
            column = width;
            break;
        }
    }
    s->PaintSourceX = static_cast<uint16_t>(column);
    s->PaintErrorX = static_cast<int16_t>(error);
}

void MapPaintPosY(int slot, int displaySlot) {
    ImageSlot* s = usedSlot(slot);
    ImageSlot* d = usedSlot(displaySlot);
    if (s == nullptr || d == nullptr || s->Height == 0 || d->ZoomedHeight == 0) {
        return;
    }
    const int64_t height = s->Height;
    const int64_t zoomed = d->ZoomedHeight;
    uint32_t row = 0;
    int64_t error = 0;
    for (uint32_t i = 0; i < s->PaintY; ++i) {
        // Each display row costs height units and each source row pays back zoomed units. With
        // height 1000 and zoomed 400, the first display row takes three source rows and leaves
        // 200, the second takes two and leaves 0, so PaintY = 2 maps to row 5. The row test stops
        // the walk at the page height.
        error -= height;
        while (error < 0 && row < height) {
            error += zoomed;
            ++row;
        }
    }
    s->PaintSourceY = static_cast<uint16_t>(row);
    // The error lies in 0..zoomed height after a full step; it is kept as
    // the 16-bit pattern the scaler reads back unsigned.
    s->PaintErrorY = static_cast<int16_t>(static_cast<uint16_t>(error));
}

int16_t SetDisplayReduction(int slot, int mode) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    // Setting the same mode again must not reach the width change below, which would ask for a
    // needless rebuild.
    if (s->ReductionMode == mode) {
        return rc::Ok;
    }
    s->ReductionMode = static_cast<uint8_t>(mode);
    s->DisplayDirty = 1;
    if (ImageSlot* d = displayOf(*s)) {
        d->Width = static_cast<uint16_t>(d->Width + 1);
    }
    return rc::Ok;
}

int16_t setPaintPos(int slot, uint16_t x, uint16_t y) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    ImageSlot* d = displayOf(*s);
    if (x != s->PaintX) {
        s->PaintX = x;
        MapPaintPosX(slot, s->DisplaySlot);
        // The distance is taken from RenderedPaintX, not from the previous PaintX, so small moves
        // add up. With RenderedPaintX at 0 and a width of 400, a move to 250 gives a scroll hint,
        // and a further one to 500 sets DisplayDirty.
        if (d != nullptr && std::abs(static_cast<int>(d->RenderedPaintX) - x) < d->Width) {
            s->ScrollXPending = 1;
        } else {
            s->DisplayDirty = 1;
        }
    }
    if (y != s->PaintY) {
        s->PaintY = y;
        MapPaintPosY(slot, s->DisplaySlot);
        if (d != nullptr && std::abs(static_cast<int>(d->RenderedPaintY) - y) < d->Height) {
            s->ScrollYPending = 1;
        } else {
            s->DisplayDirty = 1;
        }
    }
    return rc::Ok;
}

int16_t setZoom(int slot, uint32_t width, uint32_t height) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    // Zero gives 1 without the 1:128 floor, while 5 on a page of 1000 rises to 1000 / 128 = 7.
    // Width and height are limited separately, so the proportions can change.
    auto clamp = [](uint32_t value, uint32_t page) {
        if (value > page) {
            return page;
        }
        if (value == 0) {
            return 1u;
        }
        return std::max(value, page / kMaxReduction);
    };
    ImageSlot* d = displayOf(*s);
    if (d == nullptr) {
        return rc::Ok;
    }
    const uint32_t w = clamp(width, s->Width);
    const uint32_t h = clamp(height, s->Height);
    if (w != d->ZoomedWidth) {
        d->ZoomedWidth = static_cast<uint16_t>(w);
        // Needs the new zoomed width in place. PaintX itself stays, so the same position now
        // stands for another source column.
        MapPaintPosX(slot, s->DisplaySlot);
        s->DisplayDirty = 1;
    }
    if (h != d->ZoomedHeight) {
        d->ZoomedHeight = static_cast<uint16_t>(h);
        MapPaintPosY(slot, s->DisplaySlot);
        s->DisplayDirty = 1;
    }
    return rc::Ok;
}

int16_t imageInfo(int slot, void* record) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    if (record == nullptr) {
        return rc::BadArgument;
    }
    auto* r = static_cast<uint8_t*>(record);
    // Bytes 28 to 39 stay zero when there is no display. The caller's buffer must hold all 302
    // bytes.
    std::memset(r, 0, 302);
    le::put32(r + 0, s->PaintX);
    le::put32(r + 4, s->PaintY);
    le::put32(r + 8, s->Width);
    le::put32(r + 12, s->Height);
    le::put32(r + 16, s->FileBytes);
    // The image data held in memory: what a coder recorded, else the rows
    // the slot holds (a page loaded from its file records none).
    const uint32_t held = s->ImageBytes != 0
                              ? s->ImageBytes
                              : static_cast<uint32_t>(s->Stride) * static_cast<uint32_t>(s->Height);
    le::put32(r + 20, hasDoubledRows(*s) ? held / 2 : held);
    le::put16(r + 24, s->BitsPerPixel);
    // Types 400 to 500 are reported as 10, others by their low byte: 475 gives 10 and 260 gives 4.
    uint32_t type =
        (s->TypeAsCreated >= 400 && s->TypeAsCreated <= 500) ? 10 : s->TypeAsCreated & 0xFF;
    le::put16(r + 26, type);
    if (const ImageSlot* d = displayOf(*s)) {
        le::put32(r + 28, d->ZoomedWidth);
        le::put32(r + 32, d->ZoomedHeight);
        le::put16(r + 36, d->Width);
        le::put16(r + 38, d->Height);
    }
    // strnlen stops at the field size, so a name that fills the field needs no terminator. The
    // record gets none either, just blanks after the name.
    std::size_t n = strnlen(s->FileName, kFileNameBytes);
    std::memset(r + 40, ' ', kFileNameBytes);
    std::memcpy(r + 40, s->FileName, n);
    le::put16(r + 296, s->DpiX);
    le::put16(r + 298, s->DpiY);
    le::put16(r + 300, s->Orientation);
    return rc::Ok;
}

} // namespace tvx::kvscan
