#pragma once
// The annotation block of an image slot as callers see it. The slot's copy
// follows the slot's orientation; callers always see the page at
// orientation 0.

#include <cstdint>

namespace tvx::kvscan {

// Stores a copy of a block given at orientation 0 in the slot (replacing the
// one it had, also when the new one is refused). 1, -11, -3 for a null block,
// -4 for a damaged one, -200.
int16_t setSlotAnnotations(int slot, const void* block);
// The slot's block at orientation 0 as a new byte string; null when none
// (the code is in the last-result word).
char* slotAnnotations(int slot);
// Copies the slot's block at orientation 0, at most `size` bytes; the bytes
// copied, 0 when there is none.
int16_t copySlotAnnotations(int slot, void* buffer, int size);

} // namespace tvx::kvscan
