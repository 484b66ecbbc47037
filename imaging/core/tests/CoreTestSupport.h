#pragma once
// Helpers shared by the imaging core's tests: a fixture that leaves the
// process-wide slot table empty after every test, and small slot builders.

#include "imaging/core/slots/SlotTable.h"
#include "imaging/include/kvscan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tvx::kvscan::test {

inline void freeAllSlots() {
    for (int i = 1; i < kSlotCount; ++i) {
        if (usedSlot(i) != nullptr && usedSlot(i)->OwnerSlot == 0) {
            FreeImageSlot(i, false);
        }
    }
    for (int i = 1; i < kSlotCount; ++i) {
        if (usedSlot(i) != nullptr) {
            FreeImageSlot(i, true);
        }
    }
    globalFailAfter(-1);
}

class SlotTest : public ::testing::Test {
  protected:
    void SetUp() override { freeAllSlots(); }
    void TearDown() override { freeAllSlots(); }
};

inline int usedSlotCount() {
    int n = 0;
    for (int i = 1; i < kSlotCount; ++i) {
        n += usedSlot(i) != nullptr ? 1 : 0;
    }
    return n;
}

// A memory-only slot (no window, no file).
inline int16_t makeBilevel(int width, int height, int xdpi = 300, int ydpi = 300) {
    return KVCreateImage(nullptr, width, height, xdpi, ydpi, nullptr, 0);
}
inline int16_t makeColour(int width, int height, int xdpi = 300, int ydpi = 300) {
    return KVCreateImage_Ext(nullptr, width, height, xdpi, ydpi, nullptr, 0, 8, 3);
}

// Pixel access in page coordinates (row 0 = top).
inline bool bilevelPixel(int16_t slot, int x, int y) {
    const ImageSlot& s = *usedSlot(slot);
    return (slotRowFromTop(s, y)[x / 8] >> (7 - x % 8)) & 1;
}
inline void setBilevelPixel(int16_t slot, int x, int y, bool black) {
    const ImageSlot& s = *usedSlot(slot);
    uint8_t& b = slotRowFromTop(s, y)[x / 8];
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    b = static_cast<uint8_t>(black ? (b | bit) : (b & ~bit));
}
inline uint8_t* colourPixel(int16_t slot, int x, int y) {
    const ImageSlot& s = *usedSlot(slot);
    return slotRowFromTop(s, y) + 3 * x;
}

// Deterministic noise for pixel fixtures.
inline void fillNoise(int16_t slot, uint32_t seed) {
    const ImageSlot& s = *usedSlot(slot);
    uint32_t x = seed | 1;
    for (int r = 0; r < s.Height; ++r) {
        uint8_t* row = slotRowFromTop(s, r);
        for (int i = 0; i < s.PackedRowBytes; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            row[i] = static_cast<uint8_t>(x);
        }
        // Fill bits beyond the width stay white, as in a loaded page.
        if (s.BitsPerPixel == 1 && s.Width % 8 != 0) {
            row[s.PackedRowBytes - 1] &= static_cast<uint8_t>(0xFF << (8 - s.Width % 8));
        }
    }
}

} // namespace tvx::kvscan::test
