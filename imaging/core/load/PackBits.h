#pragma once
// PackBits (TIFF Compression 32773), one row at a time.

#include "imaging/core/load/ByteWindow.h"

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan::load {

// Decodes until `rowBytes` bytes are produced: a control byte c below 0x80
// copies c + 1 bytes, above 0x80 repeats the next byte 257 - c times, 0x80
// does nothing. A run that passes the row's end is cut there.
void unpackBitsRow(ByteWindow& in, uint8_t* row, std::size_t rowBytes);

} // namespace tvx::kvscan::load
