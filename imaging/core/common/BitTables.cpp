/*
 * Computes two 256-entry lookup tables at compile time and hands out pointers to them, which stay
 * valid for the whole run.
 */
#include "imaging/core/common/BitTables.h"

#include <array>
#include <cstddef>

namespace tvx::kvscan {

namespace {

constexpr std::array<uint8_t, 256> makeBitReversal() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint8_t r = 0;
        for (int b = 0; b < 8; ++b) {
            if (i & (1 << b)) {
                // Bit b moves to bit 7 - b, so 0x16 becomes 0x68.
                r = static_cast<uint8_t>(r | (0x80 >> b));
            }
        }
        table[static_cast<std::size_t>(i)] = r;
    }
    return table;
}

constexpr std::array<uint8_t, 256> makeWhiteRun() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // Each mask covers four neighbouring bits. 0xF0 passes the first; 0x0F fails all four,
        // because a run starting at bit 4 is not tested.
        bool run = (i & 0x0F) == 0 || (i & 0x1E) == 0 || (i & 0x3C) == 0 || (i & 0x78) == 0;
        table[static_cast<std::size_t>(i)] = run ? 1 : 0;
    }
    return table;
}

constexpr std::array<uint8_t, 256> kBitReversal = makeBitReversal();
constexpr std::array<uint8_t, 256> kWhiteRun = makeWhiteRun();

} // namespace

const uint8_t* bitReversalTable() {
    return kBitReversal.data();
}

const uint8_t* whiteRunTable() {
    return kWhiteRun.data();
}

} // namespace tvx::kvscan
