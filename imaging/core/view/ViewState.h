#pragma once
// The view state of an image slot that the viewer drives: paint position
// and its mapping to source columns and rows, zoom, display reduction mode.

#include <cstdint>

namespace tvx::kvscan {

// Recompute the slot's source column (row) and error term for its paint
// position at the display slot's zoom; nothing unless both are in use.
void MapPaintPosX(int slot, int displaySlot);
void MapPaintPosY(int slot, int displaySlot);

// Sets the display reduction mode (0 greyscale, 1 bitonal, 2 black and
// white). A change marks the display for rendering and makes the display
// slot's recorded width differ from its window, so that the renderer
// builds it again with the palette of the new mode. 1 or -11.
int16_t SetDisplayReduction(int slot, int mode);

// Moves the top-left corner of the visible area (zoomed display pixels).
// 1 or -11.
int16_t setPaintPos(int slot, uint16_t x, uint16_t y);
// Sets the page size at the zoom, never above the page and at most 1:128.
// 1 or -11.
int16_t setZoom(int slot, uint32_t width, uint32_t height);
// Fills the 302-byte image information record. 1, -11, -3.
int16_t imageInfo(int slot, void* record);

} // namespace tvx::kvscan
