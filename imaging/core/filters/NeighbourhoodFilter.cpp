/*
 * Recomputes each inner pixel of a bilevel slot from its 3 x 3 surroundings, either to change the
 * page or to count the black results. Each row is turned into 3-pixel codes, three tables turn the
 * codes into weight sums, and the total is compared with the threshold. doFilter runs this with
 * the caller's values; noiseTest runs it in Count mode and turns the count into a percentage.
 */
#include "imaging/core/filters/NeighbourhoodFilter.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/slots/SlotTable.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace tvx::kvscan::filters {

namespace {

constexpr int kMaxPixels = 8192;

// Per row of the neighbourhood: the summed weights of the white positions
// for each 3-pixel code (left pixel in the high bit, set bit = black).
std::array<int, 8> rowTable(int16_t left, int16_t middle, int16_t right) {
    std::array<int, 8> t{};
    for (int code = 0; code < 8; ++code) {
        // Code 5 (binary 101) has black on both sides, so just the middle weight is added.
        t[code] = ((code & 4) ? 0 : left) + ((code & 2) ? 0 : middle) + ((code & 1) ? 0 : right);
    }
    return t;
}

inline int bitAt(const uint8_t* row, int x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// 3-pixel codes of one row for its first `pixels` pixels.
void rowCodes(const uint8_t* row, int width, int pixels, std::vector<uint8_t>& codes) {
    for (int x = 0; x < pixels; ++x) {
        const int left = x > 0 ? bitAt(row, x - 1) : 0;
        // Neighbours outside the row count as white. The test uses the full width, not `pixels`:
        // at width 20 only 16 pixels are computed, but pixel 15 still sees the real pixel 16.
        const int right = x + 1 < width ? bitAt(row, x + 1) : 0;
        codes[x] = static_cast<uint8_t>(left << 2 | bitAt(row, x) << 1 | right);
    }
}

} // namespace

int16_t neighbourhoodFilter(int slot, const FilterParameters& p, FilterMode mode, uint64_t* count) {
    if (slot < 1 || slot >= kSlotCount) {
        return rc::Refused;
    }
    if (count != nullptr) {
        *count = 0;
    }
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr || s->BitsPerPixel != 1) {
        return 0;
    }
    const int width = s->Width;
    // A width of 100 gives 12 bytes, so columns 96 to 99 keep their old values, as do columns from
    // 8192 on.
    const int bytes = std::min(width, kMaxPixels) / 8; // whole bytes only
    const int pixels = bytes * 8;
    const int step = hasDoubledRows(*s) ? 2 : 1;
    const int height = s->Height;
    if (bytes == 0 || height <= 2 * step) {
        s->DisplayDirty = 1;
        return 0;
    }
    const auto top = rowTable(p[1], p[2], p[3]);
    const auto mid = rowTable(p[4], p[5], p[6]);
    const auto bot = rowTable(p[7], p[8], p[9]);
    // With kIsolatedPixel a black pixel among eight white ones sums to -8, below -7, and stays
    // black. One black neighbour raises the sum to -7, and so does a white centre; both give
    // white.
    const int threshold = p[0];

    // The codes of the previous, current and next row, read before any row
    // is written back.
    std::vector<uint8_t> ring[3];
    for (auto& r : ring) {
        r.resize(static_cast<std::size_t>(pixels));
    }
    std::vector<uint8_t> out(static_cast<std::size_t>(bytes));
    rowCodes(slotRowFromTop(*s, 0), width, pixels, ring[0]);
    rowCodes(slotRowFromTop(*s, step), width, pixels, ring[1]);
    // The first and last rows lack a neighbour and are skipped. With doubled rows and height 20, y
    // runs over 2, 4 and so on to 16.
    for (int y = step; y + step < height; y += step) {
        rowCodes(slotRowFromTop(*s, y + step), width, pixels, ring[2]);
        const uint8_t* a = ring[0].data();
        const uint8_t* m = ring[1].data();
        const uint8_t* b = ring[2].data();
        uint64_t black = 0;
        for (int xb = 0; xb < bytes; ++xb) {
            uint8_t v = 0;
            for (int k = 0; k < 8; ++k) {
                const int x = xb * 8 + k;
                if (top[a[x]] + mid[m[x]] + bot[b[x]] < threshold) {
                    v = static_cast<uint8_t>(v | (0x80 >> k));
                }
            }
            out[static_cast<std::size_t>(xb)] = v;
            black += static_cast<uint64_t>(std::popcount(v));
        }
        if (mode == FilterMode::Filter) {
            std::copy(out.begin(), out.end(), slotRowFromTop(*s, y));
        } else if (count != nullptr) {
            *count += black;
        }
        // The two swaps make current the previous row and next the current one; the oldest buffer
        // is reused for the next row read.
        std::swap(ring[0], ring[1]);
        std::swap(ring[1], ring[2]);
    }
    s->DisplayDirty = 1;
    return 0;
}

int16_t doFilter(int slot, const int16_t* parameters) {
    if (parameters == nullptr) {
        return rc::BadArgument;
    }
    FilterParameters p{};
    // Ten values are read whatever the caller passed, so the array must hold at least that many.
    std::copy(parameters, parameters + p.size(), p.begin());
    return neighbourhoodFilter(slot, p, FilterMode::Filter);
}

int16_t noiseTest(int slot) {
    const ImageSlot* s = usedSlot(slot);
    if (s == nullptr || s->BitsPerPixel != 1 || s->Width == 0 || s->Height == 0) {
        return rc::BadSlot;
    }
    uint64_t count = 0;
    neighbourhoodFilter(slot, kIsolatedPixel, FilterMode::Count, &count);
    const uint64_t n = static_cast<uint64_t>(s->Width) * s->Height;
    // With doubled rows only every other row is counted, so the divisor is halved to match.
    const uint64_t unit = hasDoubledRows(*s) ? 20 : 10;
    // Below one unit n / unit would be 0 and the division would fail.
    if (n < unit) {
        return 0;
    }
    // Adding half the divisor rounds to the nearest whole. For 100 x 100 pixels, 149 specks give
    // (500 + 1490) / 1000 = 1 and 150 give 2.
    return static_cast<int16_t>((n / (unit * 2) + 10 * count) / (n / unit));
}

} // namespace tvx::kvscan::filters
