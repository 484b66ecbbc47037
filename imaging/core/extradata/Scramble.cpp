#include "imaging/core/extradata/Scramble.h"

namespace tvx::kvscan {

void scrambleBytes(uint8_t* data, std::size_t length, uint8_t startValue) {
    // A 32-bit linear congruential generator; its high byte is the key.
    uint32_t state = 0x2545F491u ^ (static_cast<uint32_t>(startValue) * 0x01000193u);
    for (std::size_t i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        data[i] = static_cast<uint8_t>(data[i] ^ (state >> 24));
    }
}

} // namespace tvx::kvscan
