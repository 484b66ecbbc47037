#pragma once
// COLD text drawn with the font engine: bilevel, without smoothing.

#include "imaging/core/cold/ColdPages.h"

namespace tvx::kvscan::cold {

// The drawer the core's COLD rendering calls; registered when the
// controls are loaded.
int16_t drawColdText(uint8_t* bits, int width, int height, int stride, const uint8_t* logFont,
                     const ColdLine* lines, std::size_t count);
void registerColdTextDrawer();

} // namespace tvx::kvscan::cold
