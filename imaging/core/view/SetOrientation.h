#pragma once
// Turning an image slot to an orientation.

#include <cstdint>

namespace tvx::kvscan {

// Turns the slot's pixels and annotations to 0, 90, 180 or 270 degrees
// clockwise from the page as loaded, with the paint position of its view
// and its pixel-edit source. 1, -11, -4 for a broken display link, -3 for
// any other angle or depth, -1 when the annotations cannot turn; a failed
// turn leaves the slot as it was.
int16_t setOrientation(int slot, int angle);

} // namespace tvx::kvscan
