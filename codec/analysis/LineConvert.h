// Line_Convert: one input line of the caller's colour type into the analysis
// line (grey, or the luma/chroma form for colour input).
#pragma once

#include <cstdint>

namespace pvc {

// Luma/chroma form of one R, G, B pixel.
inline void toLumaChroma(int r, int g, int b, uint8_t* out) {
    int y = (306 * r + 601 * g + 117 * b) >> 10;
    int cb = ((b - y) * 504 + 130048) >> 10;
    int cr = ((r - y) * 898) / 1024 + 127;
    out[0] = static_cast<uint8_t>(y);
    out[1] = static_cast<uint8_t>(cb < 0 ? 0 : (cb > 255 ? 255 : cb));
    out[2] = static_cast<uint8_t>(cr < 0 ? 0 : (cr > 255 ? 255 : cr));
}

// Returns false for a colour type outside 100-104.
bool lineConvert(int colourType, int width, const uint8_t* in, uint8_t* out);

} // namespace pvc
