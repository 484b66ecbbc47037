#pragma once
// The language table as the build generates it from texts.tsv: every text of
// every column, NUL-terminated and already in its column's code page, packed
// into one constant block, and for each cell the offset of its text in that
// block. Both are constant-initialised, so loading the library runs no code.

#include "langtext/TextNumberRows.h"

#include <cstdint>

namespace tvx::langtext {

// Offset of a cell that has no text (the empty rows).
inline constexpr uint32_t kNoText = UINT32_MAX;

extern const char kTextBytes[];
extern const uint32_t kCellOffsets[kCellCount];

} // namespace tvx::langtext
