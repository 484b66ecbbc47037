#pragma once
// The region scaler before it counted by words, kept as the reference the
// present one must match pixel for pixel.

#include <cstdint>

namespace tvx::kvscan::test {

// Same arguments and results as ScaleSlotRegion.
int16_t referenceScaleSlotRegion(int target, int source, int x0, int y0, int w, int h,
                                 int printFlag);

} // namespace tvx::kvscan::test
