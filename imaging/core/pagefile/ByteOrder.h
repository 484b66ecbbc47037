#pragma once
// Turning a TIFF file written in Motorola order ("MM") into Intel order
// ("II") or back, in place: the header, every directory entry and the
// values of the numeric types. Image data is not touched.

#include <cstdint>

namespace tvx::kvscan {

// `order` is 'I' or 'M'. 1 (also when the file is in that order already),
// -100, -103, -104, -105, -200, -501 (not a TIFF file), -503 (a directory
// that loops or does not fit), -508 (a value above 64,000 bytes). The whole
// file is checked before a byte of it changes.
int16_t ConvertTiffByteOrder(const char* fileName, char order);

} // namespace tvx::kvscan
