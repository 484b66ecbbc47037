#pragma once
// Rows of an image slot of any depth as RGB bytes, for writers that store
// colour samples.

#include "imaging/core/slots/ImageSlot.h"

#include <cstdint>

namespace tvx::kvscan {

// Stored row `rowFromTop` (0 = top, counting every row held) as width x 3
// bytes red, green, blue. 24-bit rows are BGR in the slot; 1-, 4- and 8-bit
// rows are looked up in the slot's colour table.
void slotRowAsRgb(const ImageSlot& slot, int rowFromTop, uint8_t* rgb);

} // namespace tvx::kvscan
