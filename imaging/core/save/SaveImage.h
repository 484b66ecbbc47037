#pragma once
// Writing a slot to a new file in one of the save formats.

#include <cstdint>

namespace tvx::kvscan::save {

// Bilevel slots: 1 TIFF uncompressed, 4 TIFF Group 4, 5 PCX, 7 PCX fitted to
// a fax page, 8 BMP, 12 layered page; colour slots: 1 uncompressed page
// file, 9 JPEG file, 12 layered page, 401-500 JPEG page file of quality
// code - 400. 1, -2 the slot is being written as a page file, -11, -501
// format not possible for the slot, or the code of the write that failed
// (the file is then deleted).
int16_t saveImage(const char* fileName, int slot, int32_t saveFormat);

} // namespace tvx::kvscan::save
