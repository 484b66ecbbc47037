#pragma once
// kvscan: cleaning and inspecting bilevel pages in image slots (part of
// the exported function set; included by kvscan.h).

#include <stdint.h>

#include "imaging/include/kvscan_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Applies a weighted 3 x 3 neighbourhood rule to every pixel of a bilevel
// slot (the top and bottom rows and the pixels after the last whole byte of
// a row aside). `parameters` holds ten values: the threshold, then the
// weights of the row above (left, middle, right), the pixel's own row and
// the row below; a position adds its weight when its pixel is white, and
// the pixel becomes black when the sum is below the threshold. 0 when done
// (also, unchanged, for a slot that is not bilevel), -1 for a slot outside
// 1-32, -3 for a null pointer.
KVSCAN_API int16_t Do_Filter(int16_t slot, const int16_t* parameters);
// The percentage, rounded, of black pixels whose eight neighbours are all
// white; -11 for a slot that is not a used bilevel slot with pixels.
KVSCAN_API int16_t KVNoiseTest(int16_t slot);
// A new bilevel slot of width x height pixels (the low 16 bits of each)
// holding the picture of a drawing context from its top-left corner, dark
// pixels black, for the given resolutions; -1 when `context` names no
// drawing context, or the code of making the slot.
KVSCAN_API int16_t HDCImport(void* window, int32_t context, int32_t width, int32_t height,
                             int32_t xdpi, int32_t ydpi);

#ifdef __cplusplus
}
#endif
