#pragma once
// Moving pixels between bitmaps and image slots: a bitmap handed to the
// viewer becomes a slot; a page area becomes a bitmap for the clipboard;
// pieces of a page are pasted into a page; areas are blanked.
//
// Page areas (x0, y0)-(x1, y1) cover columns x0 .. x1 - 1 and rows
// y0 + 1 .. y1; a paste at (x, y) puts the source's top row on row y + 1.
// A bilevel copy starts at the byte boundary at or left of x0.

#include <QImage>

#include <cstdint>

namespace tvx::kvscan::view {
struct ViewerState;
}

namespace tvx::kvscan::transfer {

// A new slot holding the bitmap, with |borderRows| white rows on top
// (borderRows > 0, recorded as the slot's BorderRows) or at the bottom
// (borderRows < 0). `monochrome` reduces the bitmap to black and white
// first (a bilevel slot); otherwise the slot is 24-bit. 90 dpi. The slot,
// or -1 for a null or oversized bitmap, or the allocation's code.
int16_t bitmapToImageSlot(const QImage& bitmap, int borderRows, bool monochrome);

// The area as a picture (RGB32); with `cut` the area is blanked on the page
// afterwards; with `withAnnotations` the slot's annotations are drawn over
// the copy. A null picture for an empty area or a slot not in use.
QImage copyAreaToImage(const view::ViewerState& state, int slot, int x0, int y0, int x1, int y1,
                       bool cut, bool withAnnotations);

// Pastes the source slot into the target with its top-left at (x, y + 1),
// cut to the target. 1; -11 for a slot not in use; -3 when the depths
// differ (a colour page takes only colour pieces, a bilevel page bilevel
// ones).
int16_t pasteImageSlot(int target, int source, int x, int y);

// White in columns x0 .. x1 - 1 of page rows firstRow .. lastRow - 1 (cut
// to the page). Bilevel and 24-bit pages; other depths are refused with
// -501 and stay as they were.
int16_t blankArea(int slot, int x0, int firstRow, int x1, int lastRow);

// The page as a picture and back (bilevel pages: black where a bit is set;
// on the way back a pixel darker than middle gray is black). Used by the
// drawing contexts of the hDC property.
QImage slotRowsToImage(int slot, int firstRow, int rows);
int16_t imageToSlotRows(const QImage& image, int slot, int firstRow);

} // namespace tvx::kvscan::transfer
