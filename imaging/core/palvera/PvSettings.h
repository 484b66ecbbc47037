#pragma once
// The layered codec's settings records as callers hand them over: bytes,
// little-endian, field by field, each starting with its size.

#include <cstdint>

namespace tvx::kvscan::palvera {

// Copies the compression settings (80 bytes). 1, -3 for a null record, or
// -509 when its size field is not 80 (nothing is copied then).
int16_t setCompressionRecord(const void* record);
// Copies the decompression settings (28 bytes). 1, -3, or -509 as above.
int16_t setDecompressionRecord(const void* record);
// Fills `record` (size field 68, else -509; -3 for null) with the
// information of the last decoded layered page. 1 when the info-valid field
// of the decompression settings is above 0, else -6.
int16_t readPageInfoRecord(void* record);

} // namespace tvx::kvscan::palvera
