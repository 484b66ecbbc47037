#pragma once
// Finishing page files: the image page's header rewritten with its final
// values, the private thumbnail pages and the extra-data block appended.
// Also the colour page savers that KVSaveImage uses.

#include "imaging/core/files/OpenFile.h"
#include "imaging/core/slots/ImageSlot.h"

#include <cstdint>

namespace tvx::kvscan {

// Completes the slot's output page file. With private pages (the end of a
// streamed page; the caller has filled the thumbnail slot with
// RenderMinipic) the thumbnail pages and the extra data follow the image
// data; without (single-page saves) the file holds the image page only.
// 1, -1 (no output file), -3, -104, -105, -200, -201, or a writer's code.
int16_t FinishPageFile(int slot, bool withPrivatePages);
// The same on a file the caller holds.
int16_t finishPageFile(OpenFile& file, int slot, bool withPrivatePages);

// A 24-bit slot as an uncompressed RGB page file, or as a JPEG page file
// of the quality 1..100, on a file the caller created and keeps; no
// private pages. 1, -9 (the slot writes a page file already), or a code.
int16_t SaveRgbPageFile(OpenFile& file, int slot);
int16_t SaveJpegPageFile(OpenFile& file, int slot, int quality);

// The rows of a 24-bit slot, top row first, as red, green, blue bytes
// without fill (every other row of a doubled slot). 1 or -104.
int16_t WriteRgbRows(OpenFile& file, int slot);

} // namespace tvx::kvscan
