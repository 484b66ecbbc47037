#pragma once
// Open files that outlive a call: the page file a slot is writing. Slot
// records keep a 32-bit handle (ImageSlot::OutputFile); the file itself
// lives here until it is closed.

#include "imaging/core/files/OpenFile.h"

#include <cstdint>

namespace tvx::kvscan {

// Takes the file over; returns its handle (never 0 or -1).
int32_t registerOpenFile(OpenFile file);
// The file of a handle, or null for 0, -1 or an unknown handle.
OpenFile* openFileOf(int32_t handle);
// Closes and forgets the file; unknown handles are ignored.
void closeOpenFile(int32_t handle);

} // namespace tvx::kvscan
