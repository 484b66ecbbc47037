/*
 * Turns one input line into bytes for the analysis, one per pixel for types 100 and 101 and three
 * for 102 to 104; an unknown type leaves out untouched.
 */
#include "codec/analysis/LineConvert.h"

#include <cstring>

namespace pvc {

bool lineConvert(int colourType, int width, const uint8_t* in, uint8_t* out) {
    switch (colourType) {
    case 100:
        // The top bit is the leftmost pixel: pixel 10 is bit 0x20 of byte 1.
        for (int x = 0; x < width; ++x) {
            out[x] = (in[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
        }
        return true;
    case 101:
        std::memcpy(out, in, static_cast<size_t>(width));
        return true;
    case 102:
        std::memcpy(out, in, static_cast<size_t>(width) * 3);
        return true;
    case 103:
        for (int x = 0; x < width; ++x) {
            toLumaChroma(in[3 * x], in[3 * x + 1], in[3 * x + 2], out + 3 * x);
        }
        return true;
    case 104:
        for (int x = 0; x < width; ++x) {
            toLumaChroma(in[3 * x + 2], in[3 * x + 1], in[3 * x], out + 3 * x);
        }
        return true;
    default:
        return false;
    }
}

} // namespace pvc
