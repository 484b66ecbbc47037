#pragma once
// Giving an existing TIFF page its thumbnail pages and extra data.

#include <cstdint>

namespace tvx::kvscan {

// Gives the TIFF page `pagePath` its thumbnail pages and extra data from the
// slot (a big-endian file is turned into little-endian first), or, when it
// has them, replaces its index record with the one attached to the slot.
// 1, -11, -3, or the code of the file operation that failed.
int16_t updateImageMinipic(int slot, const char* pagePath);

} // namespace tvx::kvscan
