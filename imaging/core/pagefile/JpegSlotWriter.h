#pragma once
// The JPEG writer the page files need (colour pages and their thumbnails)
// belongs to the JPEG binding. It registers itself here, so the page-file
// code does not depend on how the binding is built.

#include "imaging/core/files/OpenFile.h"

#include <cstdint>

namespace tvx::kvscan {

// Writes the slot as a JFIF stream at the file's current position, with
// the quality 1..100; 1 or a negative code.
using JpegSlotWriter = int16_t (*)(OpenFile& file, int slot, int quality);

void setJpegSlotWriter(JpegSlotWriter writer);
// Runs the registered writer; -501 when there is none.
int16_t writeSlotAsJpeg(OpenFile& file, int slot, int quality);

} // namespace tvx::kvscan
