// Samples in and out of the coefficient domain: bytes minus 128 on the way
// in, with the padding of the layer to its padded size, and back to bytes,
// clamped, on the way out.
#pragma once

#include <cstdint>

namespace tvx::wavelet {

// One layer line into `row` (paddedWidth x components values); columns past
// the width repeat the line's last value.
void convertInputLine(const uint8_t* line, int64_t width, int components, int64_t paddedWidth,
                      int16_t* row);

// A padding row below the layer, made from the row above it: the weights
// 6, 5, 5 fall on the left neighbour, the value and the right neighbour.
void makePaddingRow(const int16_t* above, int64_t width, int components, int64_t paddedWidth,
                    int16_t* row);

// Whether a reader can turn a stream of `codingType` into `sampleType`.
bool outputSupported(int sampleType, int codingType);

// The first `width` pixels of a reconstructed row into bytes.
void convertOutputLine(const int16_t* row, int64_t width, int components, int codingType,
                       int sampleType, uint8_t* line);

} // namespace tvx::wavelet
