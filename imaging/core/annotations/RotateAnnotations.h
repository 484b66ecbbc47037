#pragma once
// Turning annotation coordinates with the page. Outside a slot a block is
// in the coordinates of the page at orientation 0; the copy a slot holds
// follows the slot's orientation.

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan {

// Turns every entry of a block of `available` bytes by `turn` degrees
// clockwise (90, 180, 270; any other turn only normalises the rectangles)
// for a page that was `width` x `height` before the turn.
void rotateAnnotationBlock(uint8_t* block, std::size_t available, int turn, int width, int height);

// Turns the slot's block; 0 for width or height means the slot's own size.
// 1 (also without a block), -1 when the block cannot be locked.
int16_t RotateAnnotations(int slot, int turn, int width, int height);

} // namespace tvx::kvscan
