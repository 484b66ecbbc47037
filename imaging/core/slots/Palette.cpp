/*
 * Fills the colour table of a bitmap, each entry stored as blue, green, red, zero.
 * writeColourTable chooses by depth: two entries for 1 bit, sixteen for 4 bits, 256 for 8 bits,
 * and nothing for other depths. Only the 8-bit table depends on the palette kind, which ramp turns
 * into four shades that displayColour places among fixed marker colours. The caller must supply 4
 * bytes for each entry written.
 */
#include "imaging/core/slots/SlotTable.h"

#include <array>

namespace tvx::kvscan {

namespace {
struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kGray170{170, 170, 170};
constexpr Rgb kGray85{85, 85, 85};

// The four darkness levels of a reduced bilevel page, by palette kind:
// 0 true greys, 1 one step darker, 2 every mark black.
std::array<Rgb, 4> ramp(int kind) {
    switch (kind) {
    case 1:
        return {kWhite, kGray85, kBlack, kBlack};
    case 2:
        return {kWhite, kBlack, kBlack, kBlack};
    default:
        return {kWhite, kGray170, kGray85, kBlack};
    }
}

void put(uint8_t* table, int index, Rgb c) {
    table[index * 4 + 0] = c.b;
    table[index * 4 + 1] = c.g;
    table[index * 4 + 2] = c.r;
    table[index * 4 + 3] = 0;
}

Rgb displayColour(int i, const std::array<Rgb, 4>& r) {
    if (i < 16) {
        return i < 4 ? r[i] : (i == 15 ? kRed : kBlack);
    }
    if (i < 32) {
        // Yellow takes the place of the ramp's white at 16, so this band uses only r[1] to r[3]:
        // index 17 gives r[1].
        if (i == 16) {
            return kYellow;
        }
        if (i <= 19) {
            return r[i - 16];
        }
        return i == 31 ? kRed : kBlack;
    }
    if (i < 64) {
        return kBlack;
    }
    if (i < 96) {
        return i == 80 ? kYellow : kWhite;
    }
    if (i < 128) {
        return kBlue;
    }
    if (i < 160) {
        return kRed;
    }
    if (i < 192) {
        return kGreen;
    }
    // The 16-entry pattern of the lowest band repeats from 192 to 255: 209 gives k = 1 and so
    // r[1], 255 gives k = 15 and so red.
    int k = i % 16;
    return k < 4 ? r[k] : (k == 15 ? kRed : kBlack);
}
} // namespace

void writeColourTable(uint8_t* table, int bitsPerPixel, int paletteKind) {
    switch (bitsPerPixel) {
    case 1:
        put(table, 0, kWhite);
        put(table, 1, kBlack);
        break;
    case 4: {
        auto r = ramp(0);
        for (int i = 0; i < 16; ++i) {
            put(table, i, i < 4 ? r[i] : kBlack);
        }
        break;
    }
    case 8: {
        auto r = ramp(paletteKind);
        for (int i = 0; i < 256; ++i) {
            put(table, i, displayColour(i, r));
        }
        break;
    }
    default:
        break;
    }
}

} // namespace tvx::kvscan
