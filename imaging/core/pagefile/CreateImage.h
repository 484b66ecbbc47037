#pragma once
// Making an image slot for a page, and reading its rows one at a time.

#include <cstdint>

namespace tvx::kvscan {

// A new slot of width x height pixels for a page of the given resolutions:
// 1 x 1 bits per sample and samples bilevel, 8 x 3 (or any sample count
// above 1) 24-bit, 8 x 0 an 8-bit slot with the display palette. `window`
// (may be null) sizes the display slot. A file name (not null, empty or
// starting with a blank) creates the page file the slot is written to;
// `imageType` is the ImageType code. The slot number, or -3 for a bad
// argument, or the code of what failed (no slot is left behind).
int16_t createImage(void* window, int32_t width, int32_t height, int32_t xdpi, int32_t ydpi,
                    const char* fileName, int32_t imageType, int32_t bitsPerSample = 1,
                    int32_t samplesPerPixel = 1);

// Copies page row `row` (0 = top) into `buffer`; the stride (its low 16
// bits), -11 for a slot not in use, -3 for a bad row or buffer.
int16_t readImageRow(int slot, int32_t row, void* buffer);

} // namespace tvx::kvscan
