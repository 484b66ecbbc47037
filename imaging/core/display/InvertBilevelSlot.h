#pragma once
// Turning rows whose set bits mean white into the slots' convention.

#include <cstdint>

namespace tvx::kvscan {

// Complements every byte of every row of a 1-bit slot; a slot of another
// depth stays as it is. 1, or -11 for a slot that is not in use.
int16_t InvertBilevelSlot(int slot);

} // namespace tvx::kvscan
