#pragma once
// Keeping a page's display slot up to date for a window: the page scaled to
// the zoom and cut to the client area. A scroll by less than the window
// moves the pixels already rendered and renders only the uncovered strip.

#include <cstdint>

namespace tvx::kvscan::display {

// Brings the page's display slot up to date for a client area of
// clientWidth x clientHeight pixels. Slot 0: nothing, 1. -11 for a slot not
// in use or one without a display slot; the allocation's code when a
// display slot of a new size cannot be had (the page is then left without
// one).
int16_t renderDisplay(int slot, int clientWidth, int clientHeight);

// Partial updates after a small scroll; `parts` bit 0 moves the pixels,
// bit 1 renders the uncovered strip. 1, -201, -221.
inline constexpr int kMovePixels = 1;
inline constexpr int kRenderStrip = 2;
int16_t shiftDisplayColumns(int slot, int parts);
int16_t shiftDisplayRows(int slot, int parts);

} // namespace tvx::kvscan::display
