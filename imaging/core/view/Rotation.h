#pragma once
// Turning the pixels of an image slot by quarter and half turns.

#include "imaging/core/slots/ImageSlot.h"

#include <cstdint>

namespace tvx::kvscan {

// Writes the source's pixels turned a quarter clockwise (or counter-
// clockwise) into `target`, which has the source's height as its width and
// its width as its height and the same depth; its pixels start white.
// 1, or -3 for a depth without a turn (4 bits) or mismatched sizes.
int16_t rotateQuarter(ImageSlot& target, const ImageSlot& source, bool clockwise);
// The clockwise quarter turn.
int16_t RotateSlotQuarterTurn(int target, int source);

// Turns the slot's pixels by 180 degrees in place; fill bits stay at the
// end of the rows. 1, or -3 for a 4-bit slot.
int16_t rotateHalf(ImageSlot& slot);

} // namespace tvx::kvscan
