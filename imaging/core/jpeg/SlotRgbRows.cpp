/*
 * Converts one stored row to RGB, swapping the bytes of 24-bit pixels and looking up packed
 * palette indexes in the colour table. The caller provides room for width x 3 bytes.
 */
#include "imaging/core/jpeg/SlotRgbRows.h"

#include "imaging/core/slots/SlotTable.h"

namespace tvx::kvscan {

void slotRowAsRgb(const ImageSlot& slot, int rowFromTop, uint8_t* rgb) {
    const uint8_t* row = slotRowFromTop(slot, rowFromTop);
    const int width = slot.Width;
    if (slot.BitsPerPixel == 24) {
        for (int x = 0; x < width; ++x) {
            rgb[3 * x] = row[3 * x + 2];
            rgb[3 * x + 1] = row[3 * x + 1];
            rgb[3 * x + 2] = row[3 * x];
        }
        return;
    }
    // The colour table follows the 40-byte bitmap header: blue, green, red, 0.
    const uint8_t* table = globalLock(slot.Segments[0]) + 40;
    const unsigned bits = slot.BitsPerPixel;
    // Needs a depth that divides 8; 4 bits give two pixels per byte and mask 15.
    const unsigned perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (int x = 0; x < width; ++x) {
        // The leftmost pixel has the highest bits: at 4 bits pixel 0 shifts by 4 and pixel 1 by 0.
        const unsigned shift = 8 - bits * (static_cast<unsigned>(x) % perByte + 1);
        const unsigned index = (row[static_cast<unsigned>(x) / perByte] >> shift) & mask;
        rgb[3 * x] = table[4 * index + 2];
        rgb[3 * x + 1] = table[4 * index + 1];
        rgb[3 * x + 2] = table[4 * index];
    }
}

} // namespace tvx::kvscan
