#pragma once
// The 112 x 159 thumbnail of a page slot.

#include <cstdint>

namespace tvx::kvscan {

// Builds the page's thumbnail slot again from the page pixels (creating it
// when the page has none): the page keeps its aspect ratio inside the
// 112 x 159 area, a black line marks its right and bottom edges, the rest
// is light gray. 1, -2 (no thumbnail slot, or an empty page), -201, or the
// scaler's code.
int16_t RenderMinipic(int slot);

} // namespace tvx::kvscan
