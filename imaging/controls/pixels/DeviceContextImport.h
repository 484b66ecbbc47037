#pragma once
// A bilevel page made from what a drawing context shows.

#include <cstdint>

namespace tvx::kvscan {

// HDCImport: a new bilevel slot of width x height pixels (16 bits of each
// used) holding the context's picture from its top-left corner, dark pixels
// black; -1 when the handle names no drawing context, or the code of
// making the slot.
int16_t importDeviceContext(void* window, int32_t context, int32_t width, int32_t height,
                            int32_t xdpi, int32_t ydpi);

} // namespace tvx::kvscan
