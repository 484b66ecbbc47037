#pragma once
// Bringing annotations that lie off the page back onto it.

#include <cstdint>

namespace tvx::kvscan {

// Every entry of the slot's block whose rectangle is not wholly on the page
// becomes a 201 x 201 box at the corner where the unturned page's top-left
// corner lies, cut to the page. 1 when an entry was moved, else 0.
int16_t ClampAnnotationsToPage(int slot);

} // namespace tvx::kvscan
