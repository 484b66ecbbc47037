/*
 * Maps interleaved bytes to signed values centred on zero and reconstructed rows back to grey or
 * three-byte pixels. The input side also fills the padding to the right of and below the layer; on
 * the output side outputSupported says which pairs of types convertOutputLine can handle.
 */
#include "codec/wavelet/SampleConversion.h"

#include "codec/wavelet/Wavelet.h"

namespace tvx::wavelet {

namespace {

uint8_t clampByte(int32_t v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// Needs a width of at least 1, as it reads pixel width - 1.
void repeatLast(int16_t* row, int64_t width, int components, int64_t paddedWidth) {
    for (int64_t x = width; x < paddedWidth; ++x) {
        for (int c = 0; c < components; ++c) {
            row[x * components + c] = row[(width - 1) * components + c];
        }
    }
}

} // namespace

void convertInputLine(const uint8_t* line, int64_t width, int components, int64_t paddedWidth,
                      int16_t* row) {
    const int64_t values = width * components;
    for (int64_t i = 0; i < values; ++i) {
        row[i] = static_cast<int16_t>(int32_t{line[i]} - 128);
    }
    repeatLast(row, width, components, paddedWidth);
}

// The two rows must not overlap, since each value reads its left neighbour from above after that
// position was written in row.
void makePaddingRow(const int16_t* above, int64_t width, int components, int64_t paddedWidth,
                    int16_t* row) {
    for (int c = 0; c < components; ++c) {
        auto p = [&](int64_t k) { return int32_t{above[k * components + c]}; };
        if (width == 1) {
            row[c] = above[c];
            continue;
        }
        // The missing left neighbour is replaced by the value itself. Further in, 16, 32, 48 gives
        // (96 + 160 + 240) >> 4 = 31.
        row[c] = static_cast<int16_t>((6 * p(0) + 5 * p(0) + 5 * p(1)) >> 4);
        for (int64_t k = 1; k < width - 1; ++k) {
            row[k * components + c] =
                static_cast<int16_t>((6 * p(k - 1) + 5 * p(k) + 5 * p(k + 1)) >> 4);
        }
        // The last column is a plain average of two values, rounded down.
        row[(width - 1) * components + c] =
            static_cast<int16_t>((p(width - 2) + p(width - 1)) >> 1);
    }
    repeatLast(row, width, components, paddedWidth);
}

bool outputSupported(int sampleType, int codingType) {
    if (sampleType == kWaveletGrey) {
        return codingType == 1;
    }
    if (sampleType == kWaveletThreeByte) {
        return codingType == 1 || codingType == 2 || codingType == 4 || codingType == 6;
    }
    return false;
}

void convertOutputLine(const int16_t* row, int64_t width, int components, int codingType,
                       int sampleType, uint8_t* line) {
    // Takes one value per pixel, which fits coding type 1, the only one outputSupported allows for
    // grey.
    if (sampleType == kWaveletGrey) {
        for (int64_t x = 0; x < width; ++x) {
            line[x] = clampByte(row[x] + 128);
        }
        return;
    }
    for (int64_t x = 0; x < width; ++x) {
        const int16_t* c = row + x * components;
        uint8_t* out = line + 3 * x;
        switch (codingType) {
        case 1:
            out[0] = out[1] = out[2] = clampByte(c[0] + 128);
            break;
        case 2: {
            const int32_t y = c[0];
            const int32_t b = (y >> 2) - c[1];
            const int32_t r = (y >> 2) - c[2];
            // Green already includes the 128, the other two get it below. For y 80 with
            // differences -10 and 10, blue is 30, red 10 and green 20, giving bytes 138, 148, 158.
            const int32_t g = ((y - r - b) >> 1) + 128;
            out[0] = clampByte(r + 128);
            out[1] = clampByte(g);
            out[2] = clampByte(b + 128);
            break;
        }
        case 6: {
            // The shift rounds down for negative sums too: 10, 4, -8 gives 138 + 1 = 139 for
            // green, then 143 and 131.
            const int32_t g = c[0] + 128 - ((int32_t{c[1]} + c[2]) >> 2);
            out[0] = clampByte(g + c[1]);
            out[1] = clampByte(g);
            out[2] = clampByte(g + c[2]);
            break;
        }
        default:
            // Of the types outputSupported accepts, only 4 arrives here; its components are stored
            // independently.
            out[0] = clampByte(c[0] + 128);
            out[1] = clampByte(c[1] + 128);
            out[2] = clampByte(c[2] + 128);
            break;
        }
    }
}

} // namespace tvx::wavelet
