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

} // namespace tvx::kvscan
