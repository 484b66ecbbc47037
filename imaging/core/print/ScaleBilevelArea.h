#pragma once
// Bilevel scaling for printing: an area of a bilevel page scaled to a
// target size, row by row, so a page is printed in strips that join
// without seams (every target row is computed from its position in the
// whole target, not from the strip).

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan {

struct ImageSlot;

// Writes target rows row0..row1-1 of the area (l, t, r, b inclusive) of
// `source` scaled to targetWidth x targetHeight, packed most significant
// bit first, bit 1 black, `stride` bytes apart into `out`. A narrower
// target ORs the source pixels of each target pixel (a black pixel wins);
// a wider one repeats them. Each target row takes one source row, never
// the second copy of a doubled row. 1 or -3.
int16_t scaleBilevelRows(const ImageSlot& source, int l, int t, int r, int b, int targetWidth,
                         int targetHeight, int row0, int row1, uint8_t* out, std::size_t stride);

// The area scaled into the rows of a bilevel target slot from
// `firstTargetRow` to its last, at the slot's full width. 1, -3 (an empty
// or inverted area, a target width of 0), -11 (a slot outside 1..32, not
// in use or not bilevel).
int16_t ScaleBilevelArea(int target, int firstTargetRow, int source, int l, int t, int r, int b);

} // namespace tvx::kvscan
