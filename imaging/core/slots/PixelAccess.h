#pragma once
// Direct access to the pixel rows of a slot for callers outside the
// library, which fill or inspect a page in place.

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan {

// The record lockSlotPixels hands out, little-endian: u32 width, u32 height
// (the rows held), u32 x and u32 y resolution (dpi), u32 stride, u16 bits
// per pixel.
inline constexpr std::size_t kPixelAccessInfoBytes = 22;

// Sets `pixels` to the first stored row of the slot, the bottom row of the
// page (rows run upward, stride bytes apart), and `info` to a process-wide
// record describing them that the next call overwrites. 1, -11 for a slot
// not in use, -3 for a null out-pointer.
int16_t lockSlotPixels(int slot, void** pixels, const void** info);
// Ends one access begun by lockSlotPixels. 1 or -11.
int16_t unlockSlotPixels(int slot);

} // namespace tvx::kvscan
