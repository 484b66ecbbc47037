#pragma once
// The reader of the program's own raw fax format (KVFaxFile): rows coded as
// the bytes to XOR into the row before, 1 bits white.

#include "imaging/core/cluster/PageSource.h"

#include <cstdint>

namespace tvx::kvscan::load {

// Fax pages without a header carry no resolution: these are assumed.
inline constexpr int kFaxDefaultXdpi = 204;
inline constexpr int kFaxDefaultYdpi = 196;

// The new slot (ImageType 6), or -501 (not "KV"), -1 (nibble mode, which is
// not read), -503 (a header cut short), -505 (wider than 32,767 pixels),
// -200 or the slot creation's code.
int16_t readFax(void* window, const PageSource& source);

} // namespace tvx::kvscan::load
