/*
 * Generates the keystream for JBIG mask data from a 32-bit state that the page geometry seeds and
 * that moves on with each byte.
 */
#include "codec/mask/MaskScramble.h"

namespace pvc {

uint32_t maskScrambleSeed(uint32_t width, uint32_t height, uint32_t resolution) {
    uint32_t seed = kScrambleSeed ^ (width * kScrambleWidthFactor) ^
                    (height * kScrambleHeightFactor) ^ (resolution * kScrambleResolutionFactor);
    // The recurrence would stay at 0 forever.
    return seed == 0 ? kScrambleSeed : seed;
}

void maskScramble(uint32_t& state, uint8_t* bytes, size_t count) {
    uint32_t x = state;
    for (size_t i = 0; i < count; ++i) {
        x ^= x << kScrambleShiftA;
        x ^= x >> kScrambleShiftB;
        x ^= x << kScrambleShiftC;
        bytes[i] ^= static_cast<uint8_t>(x);
    }
    // Handing the state back lets a stream be processed in consecutive pieces, as the JBIG writer
    // does.
    state = x;
}

} // namespace pvc
