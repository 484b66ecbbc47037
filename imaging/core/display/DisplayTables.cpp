/*
 * Derives small lookup tables from one gray-level rule and keeps them in one object that is filled
 * on first use and then shared. The lookups index into that object, and the export copies its
 * bytes into the caller's page, so both give the same values.
 */
#include "imaging/core/display/DisplayTables.h"

#include <array>
#include <bit>

namespace tvx::kvscan {

namespace {
struct Tables {
    std::array<std::array<uint8_t, 256>, 9> pixelCount{};
    std::array<uint8_t, 65 * 65> grayLevel{};

    Tables() {
        for (int k = 0; k < 9; ++k) {
            int bits = k == 8 ? 8 : k + 1;
            for (int b = 0; b < 256; ++b) {
                unsigned top = static_cast<unsigned>(b) >> (8 - bits);
                pixelCount[static_cast<std::size_t>(k)][static_cast<std::size_t>(b)] =
                    static_cast<uint8_t>(std::popcount(top));
            }
        }
        for (uint32_t n = 1; n <= 64; ++n) {
            for (uint32_t i = 0; i <= n; ++i) {
                // Entries with more black than pixels stay 0, as does row 0.
                grayLevel[65 * n + i] = levelFor(n, i);
            }
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}
} // namespace

// `black` must not exceed `pixels`. Of 4 pixels, 1 black gives l = 192 and level 1, 2 give 128 and
// level 2, 3 give 64 and level 3.
uint8_t levelFor(uint32_t pixels, uint32_t black) {
    if (pixels == 0) {
        return 0;
    }
    uint32_t l = 255 - static_cast<uint32_t>(255ull * black / pixels);
    if (l >= 255) {
        return 0;
    }
    if (l < 127) {
        return 3;
    }
    return l < 159 ? 2 : 1;
}

const uint8_t* pixelCountTable(int k) {
    return tables().pixelCount[static_cast<std::size_t>(k)].data();
}

uint8_t grayLevel(int n, int black) {
    return tables().grayLevel[static_cast<std::size_t>(65 * n + black)];
}

void writeDisplayTables(uint8_t* tablePage) {
    const Tables& t = tables();
    for (std::size_t k = 0; k < 9; ++k) {
        for (std::size_t b = 0; b < 256; ++b) {
            tablePage[256 * k + b] = t.pixelCount[k][b];
        }
    }
    for (std::size_t i = 0; i < t.grayLevel.size(); ++i) {
        tablePage[kGrayLevelOffset + i] = t.grayLevel[i];
    }
}

} // namespace tvx::kvscan
