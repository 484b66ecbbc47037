#pragma once
// The tables with which bilevel pages are reduced to gray levels for the
// screen and for thumbnails: pixel counts by table lookup instead of bit
// counting, and the level of a window by its size and black count. They
// also stand in the work area's table page, where the controls read them.

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan {

// Offset of the gray-level table from the start of the table page.
inline constexpr std::size_t kGrayLevelOffset = 32000;

// Pixel-count table k (0..8): entry b counts the 1 bits among the k + 1
// most significant bits of b (table 8 repeats table 7).
const uint8_t* pixelCountTable(int k);
// Gray level 0 (white) .. 3 (black) of a window of n pixels (1..64) holding
// `black` black pixels.
uint8_t grayLevel(int n, int black);
// The same rule for a window of any size.
uint8_t levelFor(uint32_t pixels, uint32_t black);

// Copies the tables into a table page: the pixel-count tables at
// 256 x k, the gray-level table at kGrayLevelOffset + 65 n + i.
void writeDisplayTables(uint8_t* tablePage);

} // namespace tvx::kvscan
