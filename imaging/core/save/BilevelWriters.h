#pragma once
// The writers of KVSaveImage for bilevel slots. Each writes at the start of
// a file the caller created and answers 1 or a negative code.

#include "imaging/core/files/OpenFile.h"
#include "imaging/core/slots/ImageSlot.h"

#include <cstdint>

namespace tvx::kvscan::save {

// Single-page TIFF: a 198-byte head, the data as one strip from 198;
// uncompressed (compressed = false) or Group 4.
int16_t writeBilevelTiff(OpenFile& file, const ImageSlot& slot, bool group4);
// PCX as it is, or resampled to a 1,548-pixel fax page (`fitted`).
int16_t writePcx(OpenFile& file, const ImageSlot& slot, bool fitted);
// A 1-bit BMP of every row the slot holds.
int16_t writeBmp(OpenFile& file, const ImageSlot& slot);

// The size a page becomes when fitted to the fax page.
struct FaxSize {
    int width;
    int height;
};
FaxSize fittedFaxSize(int width, int height);

} // namespace tvx::kvscan::save
