// The two forms of the strip decoder's inner loops give the same results:
// the steps worked out for a reference list, and the pixels painted from
// a row of marks.

#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/g4/G4Kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace tvx::g4;

namespace {

// A decoder-form list of `n` rising changes with gaps of 1 to maxGap
// pixels (small gaps are where the steps differ), closed by the width and
// padded as a prepared list is.
struct StepsCase {
    std::vector<std::int16_t> list;
    std::size_t n = 0;
    std::int16_t width = 0;
};

StepsCase risingList(std::size_t n, int maxGap, std::uint32_t seed) {
    std::mt19937 rng(seed);
    StepsCase c;
    c.n = n;
    c.list = {-1, -1};
    int x = static_cast<int>(rng() % 3);
    for (std::size_t i = 0; i < n; ++i) {
        c.list.push_back(static_cast<std::int16_t>(x));
        x += 1 + static_cast<int>(rng() % static_cast<unsigned>(maxGap));
    }
    c.width = static_cast<std::int16_t>(x);
    c.list.resize(2 + n + ReferenceSteps::kPadding, c.width);
    return c;
}

// The rows of steps that vary with the list (VR1-VR3, VL2, VL3), as the
// kernel leaves them for changes 0 .. n + 8.
std::vector<std::int8_t> stepsOf(bool wide, const StepsCase& c, bool& rises) {
    const std::size_t stride = (c.list.size() + 7) & ~std::size_t{7};
    std::vector<std::int8_t> table(8 * stride, 0);
    const std::int16_t* const r = c.list.data() + 2;
    rises = wide ? detail::workOutStepsWide(r, c.n, c.width, table.data(), stride)
                 : detail::workOutStepsPlain(r, c.n, c.width, table.data(), stride);
    std::vector<std::int8_t> rows;
    for (std::size_t kind : {1, 2, 3, 5, 6}) {
        rows.insert(rows.end(), table.begin() + static_cast<std::ptrdiff_t>(kind * stride),
                    table.begin() + static_cast<std::ptrdiff_t>(kind * stride + c.n + 8));
    }
    return rows;
}

} // namespace

TEST(G4Kernels, StepsOfBothFormsAgree) {
    if (!detail::wideKernels()) {
        GTEST_SKIP() << "this processor runs the plain form only";
    }
    for (std::size_t n : {0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 500, 2477}) {
        for (int maxGap : {1, 3, 6, 40}) {
            if (n * static_cast<std::size_t>(maxGap) > 30000) {
                continue; // beyond the widest row
            }
            const auto seed = static_cast<std::uint32_t>(n * 7 + static_cast<std::size_t>(maxGap));
            StepsCase c = risingList(n, maxGap, seed);
            const std::string what =
                "n " + std::to_string(n) + ", gaps to " + std::to_string(maxGap);
            bool plainRises = false, wideRises = false;
            EXPECT_EQ(stepsOf(false, c, plainRises), stepsOf(true, c, wideRises)) << what;
            EXPECT_TRUE(plainRises) << what;
            EXPECT_TRUE(wideRises) << what;
            // A change that falls back, or repeats the one before, anywhere
            // in the list is found by both.
            for (std::size_t at : {std::size_t{1}, n / 2, n - 1}) {
                if (n < 2 || at == 0 || at >= n) {
                    continue;
                }
                for (int by : {0, 1}) {
                    StepsCase bad = c;
                    bad.list[2 + at] = static_cast<std::int16_t>(bad.list[2 + at - 1] - by);
                    stepsOf(false, bad, plainRises);
                    stepsOf(true, bad, wideRises);
                    EXPECT_FALSE(plainRises) << what << ", fall at " << at;
                    EXPECT_FALSE(wideRises) << what << ", fall at " << at;
                }
            }
        }
    }
}

TEST(G4Kernels, PixelsFromMarksOfBothFormsAgree) {
    if (!detail::wideKernels()) {
        GTEST_SKIP() << "this processor runs the plain form only";
    }
    constexpr std::uint8_t kGuard = 0xA5;
    std::mt19937 rng(77);
    for (std::size_t rowBytes : {1, 7, 8, 9, 64, 310, 311}) {
        for (unsigned density : {0u, 2u, 16u, 200u}) {
            const std::size_t words = (rowBytes + 7) / 8;
            std::vector<std::uint8_t> marks(words * 64, 0);
            for (auto& m : marks) {
                m = rng() % 256 < density ? 0x80 : 0;
            }
            std::vector<std::uint8_t> plainMarks = marks, wideMarks = marks;
            std::vector<std::uint8_t> plainRow(rowBytes + 8, kGuard), wideRow(rowBytes + 8, kGuard);
            detail::flipsToRowPlain(plainMarks.data(), words, plainRow.data(), rowBytes);
            detail::flipsToRowWide(wideMarks.data(), words, wideRow.data(), rowBytes);
            const std::string what =
                std::to_string(rowBytes) + " bytes, density " + std::to_string(density);
            EXPECT_EQ(plainRow, wideRow) << what;
            // Nothing written past the row, and the marks are cleared.
            EXPECT_TRUE(std::all_of(wideRow.begin() + static_cast<std::ptrdiff_t>(rowBytes),
                                    wideRow.end(), [](std::uint8_t b) { return b == kGuard; }))
                << what;
            EXPECT_TRUE(std::all_of(plainMarks.begin(), plainMarks.end(), [](std::uint8_t b) {
                return b == 0;
            })) << what;
            EXPECT_TRUE(std::all_of(wideMarks.begin(), wideMarks.end(), [](std::uint8_t b) {
                return b == 0;
            })) << what;
            // Pixel x is black when an odd number of marks lie at or left
            // of it.
            bool black = false;
            for (std::size_t x = 0; x < rowBytes * 8; ++x) {
                black ^= marks[(x & ~std::size_t{63}) | (63 - (x & 63))] != 0;
                ASSERT_EQ(((wideRow[x / 8] >> (7 - x % 8)) & 1) != 0, black) << what << ", x " << x;
            }
        }
    }
}
