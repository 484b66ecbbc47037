#pragma once
// The PCX reader: every PCX file is read as one bilevel plane.

#include "imaging/core/cluster/PageSource.h"

#include <cstdint>

namespace tvx::kvscan::load {

// The new slot (ImageType 5), or -103 (no header), -505 (wider than 32,767
// pixels) or the slot creation's code.
int16_t readPcx(void* window, const PageSource& source);

} // namespace tvx::kvscan::load
