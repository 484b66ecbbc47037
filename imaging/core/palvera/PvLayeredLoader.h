#pragma once
// The loader's way into the binding: a page file whose first directory
// carries the layered marks becomes a slot through DecodePVPage.

#include "imaging/core/load/LoaderHooks.h"

#include <cstdint>

namespace tvx::kvscan::palvera {

// The new slot (ImageType 12, the page's size as its file size), or -1
// when the first directory is not at offset 8, -503 for a damaged first
// directory, or DecodePVPage's code.
int16_t LoadLayeredPage(const load::LayeredPageRequest& request);

} // namespace tvx::kvscan::palvera
