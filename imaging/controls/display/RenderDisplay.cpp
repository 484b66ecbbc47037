/*
 * Keeps a page's display slot in step with its paint position and the window size. When only the
 * position changed, the pixels still visible are moved inside the display slot and just the
 * uncovered strip is scaled again from the page; a dirty or resized display is scaled anew as a
 * whole. The display remembers the position it was last rendered for, and the distance to the
 * page's present position decides how far to move. That remembered position may be updated only
 * after both the moving and the strip steps are done.
 */
#include "imaging/controls/display/RenderDisplay.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/display/ScaleSlotRegion.h"
#include "imaging/core/slots/SlotTable.h"

#include <cstdlib>
#include <cstring>

namespace tvx::kvscan::display {

namespace {

ImageSlot* displayOf(const ImageSlot& page) {
    return page.DisplaySlot == 0 ? nullptr : usedSlot(page.DisplaySlot);
}

int bytesPerPixel(const ImageSlot& d) {
    return d.BitsPerPixel == 24 ? 3 : 1;
}

} // namespace

int16_t shiftDisplayColumns(int slot, int parts) {
    ImageSlot* page = usedSlot(slot);
    if (page == nullptr) {
        return rc::BadSlot;
    }
    ImageSlot* d = displayOf(*page);
    if (d == nullptr) {
        return rc::BadSlot;
    }
    const int old = d->RenderedPaintX;
    const int now = page->PaintX;
    const int delta = std::abs(old - now);
    const int width = d->Width;
    if (delta == 0) {
        return rc::Ok;
    }
    // Nothing on show can be reused, so the whole display is rendered, whichever parts were asked
    // for.
    if (delta >= width) {
        return ScaleSlotRegion(page->DisplaySlot, slot, 0, 0, width, d->Height, 0);
    }
    const int keep = width - delta;
    const int bpp = bytesPerPixel(*d);
    if (parts & kMovePixels) {
        uint8_t* base = globalLock(d->Segments[0]);
        if (base == nullptr) {
            return rc::LockFailed;
        }
        base += d->PixelOffset;
        for (int r = 0; r < d->Height; ++r) {
            uint8_t* row = base + static_cast<std::size_t>(r) * d->Stride;
            // With width 800, going from 100 to 70 moves columns 0-769 to 30-799 and leaves 0-29
            // to render; going from 70 to 100 moves the other way and leaves 770-799. Source and
            // target overlap, hence memmove.
            if (old >= now) {
                std::memmove(row + delta * bpp, row, static_cast<std::size_t>(keep) * bpp);
            } else {
                std::memmove(row, row + delta * bpp, static_cast<std::size_t>(keep) * bpp);
            }
        }
    }
    if (parts & kRenderStrip) {
        const int x0 = old >= now ? 0 : keep;
        return ScaleSlotRegion(page->DisplaySlot, slot, x0, 0, delta, d->Height, 0);
    }
    return rc::Ok;
}

int16_t shiftDisplayRows(int slot, int parts) {
    ImageSlot* page = usedSlot(slot);
    if (page == nullptr) {
        return rc::BadSlot;
    }
    ImageSlot* d = displayOf(*page);
    if (d == nullptr) {
        return rc::BadSlot;
    }
    const int old = d->RenderedPaintY;
    const int now = page->PaintY;
    const int delta = std::abs(old - now);
    const int height = d->Height;
    if (delta == 0) {
        return rc::Ok;
    }
    if (delta >= height) {
        return ScaleSlotRegion(page->DisplaySlot, slot, 0, 0, d->Width, height, 0);
    }
    const std::size_t stride = d->Stride;
    // Whole strides are moved, padding included, so one block move serves all kept rows.
    const std::size_t kept = static_cast<std::size_t>(height - delta) * stride;
    if (parts & kMovePixels) {
        uint8_t* base = globalLock(d->Segments[0]);
        if (base == nullptr) {
            return rc::LockFailed;
        }
        base += d->PixelOffset;
        // Rows are stored bottom-up: the picture moving down on the window
        // moves its rows towards the start of the block.
        if (old >= now) {
            std::memmove(base, base + delta * stride, kept);
        } else {
            std::memmove(base + delta * stride, base, kept);
        }
    }
    if (parts & kRenderStrip) {
        // Counted from the top of the window, unlike the stored rows: for 600 rows and a shift of
        // 50, stored rows 50-599 move to 0-549, and the strip at 0 fills stored rows 550-599.
        const int y0 = old >= now ? 0 : height - delta;
        return ScaleSlotRegion(page->DisplaySlot, slot, 0, y0, d->Width, delta, 0);
    }
    return rc::Ok;
}

int16_t renderDisplay(int slot, int clientWidth, int clientHeight) {
    if (slot == 0) {
        return rc::Ok;
    }
    ImageSlot* page = usedSlot(slot);
    if (page == nullptr) {
        return rc::BadSlot;
    }
    ImageSlot* d = displayOf(*page);
    const bool resized = d != nullptr && (d->Width != clientWidth || d->Height != clientHeight);
    if (resized) {
        // A display of another size cannot be shifted, so this forces the full path below.
        page->DisplayDirty = 1;
    }
    if (!page->DisplayDirty && d != nullptr) {
        const bool x = page->ScrollXPending != 0;
        const bool y = page->ScrollYPending != 0;
        int16_t r = rc::Ok;
        if (x && y) {
            // Both moves come before both strips. A strip belongs to the new position on both
            // axes, so a move made after it would carry it out of place.
            shiftDisplayRows(slot, kMovePixels);
            shiftDisplayColumns(slot, kMovePixels);
            shiftDisplayRows(slot, kRenderStrip);
            r = shiftDisplayColumns(slot, kRenderStrip);
        } else if (y) {
            r = shiftDisplayRows(slot, kMovePixels | kRenderStrip);
        } else if (x) {
            r = shiftDisplayColumns(slot, kMovePixels | kRenderStrip);
        }
        // Set only now, because each strip call works out its distance from the old value again.
        if (y) {
            d->RenderedPaintY = page->PaintY;
        }
        if (x) {
            d->RenderedPaintX = page->PaintX;
        }
        page->ScrollXPending = page->ScrollYPending = 0;
        return r < 0 ? r : rc::Ok;
    }
    if (d == nullptr) {
        return rc::BadSlot;
    }
    if (resized) {
        // The zoomed size lives in the display slot and must be saved before that slot is freed.
        const uint16_t zw = d->ZoomedWidth;
        const uint16_t zh = d->ZoomedHeight;
        FreeImageSlot(page->DisplaySlot, true);
        // If the allocation fails, the page is left without a display, and the next call answers
        // BadSlot.
        page->DisplaySlot = 0;
        const int16_t n =
            isColourSlot(*page)
                ? AllocImageSlot(clientWidth, clientHeight, 8, 3, slot, page->ReductionMode)
                : AllocGraySlot(clientWidth, clientHeight, 8, slot, page->ReductionMode);
        if (n < 0) {
            return n;
        }
        page = usedSlot(slot);
        page->DisplaySlot = n;
        // The old pointer refers to the freed slot and must not be used beyond this point.
        d = usedSlot(n);
        d->ZoomedWidth = zw;
        d->ZoomedHeight = zh;
    }
    const int16_t r = ScaleSlotRegion(page->DisplaySlot, slot, 0, 0, d->Width, d->Height, 0);
    d->RenderedPaintX = page->PaintX;
    d->RenderedPaintY = page->PaintY;
    // A full rendering already shows the new position, so pending scrolls are dropped rather than
    // applied a second time.
    page->ScrollXPending = page->ScrollYPending = 0;
    return r;
}

} // namespace tvx::kvscan::display
