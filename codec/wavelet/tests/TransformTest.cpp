// The running transform against the whole-layer transform written plainly:
// rows before columns, level after level, in place.
#include "codec/wavelet/LiftingTransform.h"
#include "codec/wavelet/SampleConversion.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace tvx::wavelet;

namespace {

// A padded plane in one vector, with the components of a pixel side by side. In a plane 16 wide
// with three components, at(2, 1, 1) is value (16 + 2) * 3 + 1 = 55.
struct Plane {
    LayerGeometry g;
    std::vector<int16_t> v;
    int16_t& at(int64_t x, int64_t y, int c) {
        return v[static_cast<size_t>((y * g.paddedWidth + x) * g.components + c)];
    }
};

// The reference to compare with. Level l works on every 2^l-th sample in both directions and
// leaves its low-pass values at even grid positions, which form the grid of the next level. At
// level 2 a width of 24 has 24 >> 2 = 6 grid points, four samples apart.
void wholeForward(Plane& p) {
    for (int l = 0; l < p.g.levels; ++l) {
        const int64_t e = int64_t{1} << l;
        const int64_t w = p.g.paddedWidth >> l;
        const int64_t h = p.g.paddedHeight >> l;
        for (int c = 0; c < p.g.components; ++c) {
            for (int64_t y = 0; y < h; ++y) {
                // The stride skips the other components as well as the samples off this level's
                // grid.
                forwardLift(&p.at(0, y * e, c), w, e * p.g.components);
            }
            for (int64_t x = 0; x < w; ++x) {
                forwardLift(&p.at(x * e, 0, c), h, e * p.g.rowValues());
            }
        }
    }
}

// Undoes wholeForward() step by step in reverse: the coarsest level first, and columns before rows
// within each level.
void wholeInverse(Plane& p) {
    for (int l = p.g.levels - 1; l >= 0; --l) {
        const int64_t e = int64_t{1} << l;
        const int64_t w = p.g.paddedWidth >> l;
        const int64_t h = p.g.paddedHeight >> l;
        for (int c = 0; c < p.g.components; ++c) {
            for (int64_t x = 0; x < w; ++x) {
                inverseLift(&p.at(x * e, 0, c), h, e * p.g.rowValues());
            }
            for (int64_t y = 0; y < h; ++y) {
                inverseLift(&p.at(0, y * e, c), w, e * p.g.components);
            }
        }
    }
}

// Fills the padded plane with values from -128 to 127, the range of level-shifted 8-bit samples.
// Random values reach into the padding too, so no padding step is involved.
Plane randomPlane(int64_t w, int64_t h, int comps, int levels, bool strips, uint32_t seed) {
    Plane p;
    p.g = planGeometry(w, h, comps, levels, strips);
    std::mt19937 rng(seed);
    p.v.resize(static_cast<size_t>(p.g.paddedHeight * p.g.rowValues()));
    for (auto& x : p.v) {
        x = static_cast<int16_t>(static_cast<int>(rng() % 256) - 128);
    }
    return p;
}

// Pushes the plane's rows through the running transform with a ring of the
// geometry's slots, collecting each strip when the encoder would code it.
std::vector<int16_t> runningForward(const Plane& input) {
    const LayerGeometry& g = input.g;
    std::vector<int16_t> ring(static_cast<size_t>(g.ringValues()));
    std::vector<uint8_t> block(static_cast<size_t>(ForwardTransform::memorySize(g)) + 16);
    CoefficientRing r{ring.data(), g.stripHeight, g.rowValues(), g.ringSlots()};
    ForwardTransform t;
    t.layout(block.data(), g, r);
    std::vector<int16_t> out(input.v.size());
    const int64_t stripValues = g.stripHeight * g.rowValues();
    int64_t collected = 0;
    // The slot is reused for a later strip, so its values have to be copied out before more rows
    // are pushed.
    auto collect = [&](int64_t strip) {
        std::copy(r.slot(strip), r.slot(strip) + stripValues, out.begin() + strip * stripValues);
        ++collected;
    };
    for (int64_t y = 0; y < g.paddedHeight; ++y) {
        std::copy(input.v.begin() + y * g.rowValues(), input.v.begin() + (y + 1) * g.rowValues(),
                  t.inputRow());
        t.pushRow();
        // The last rows of a strip depend on rows below it, so a strip is taken once the next one
        // is complete. With strips of 8 rows, y = 15 gives 16 / 8 - 2 = 0 and collects strip 0; y
        // = 23 collects strip 1.
        if (g.stripMode && (y + 1) % g.stripHeight == 0 && (y + 1) / g.stripHeight >= 2) {
            collect((y + 1) / g.stripHeight - 2);
        }
    }
    // Completes what still waits for rows below the plane. In strip mode this leaves the last
    // strip to collect, and in whole-layer mode the single strip.
    t.finish();
    while (collected < g.stripCount) {
        collect(collected);
    }
    return out;
}

// Serves coefficient rows out of a ring of two strips, filled strip by strip
// from the whole plane, and fails the test if a row is asked for after its
// strip has been overwritten.
class TwoStripRows final : public CoefficientRows {
  public:
    explicit TwoStripRows(const Plane& p)
        : p_(p),
          ring_(static_cast<size_t>(p.g.ringValues())), r_{ring_.data(), p.g.stripHeight,
                                                           p.g.rowValues(), p.g.ringSlots()} {}
    // Copies strips in order until the wanted one is in the ring, overwriting the oldest. The
    // returned pointer leads into the ring, so it holds good just until a later strip takes that
    // slot.
    const int16_t* row(int64_t y) override {
        const int64_t strip = y / p_.g.stripHeight;
        while (loaded_ <= strip) {
            const int64_t values = p_.g.stripHeight * p_.g.rowValues();
            std::copy(p_.v.begin() + loaded_ * values, p_.v.begin() + (loaded_ + 1) * values,
                      r_.slot(loaded_));
            ++loaded_;
        }
        // With two slots and strips 0 to 2 loaded, loaded_ is 3 and the bound is 3 - 1 - 2 = 0, so
        // strips 1 and 2 can still be served and strip 0 is gone.
        EXPECT_GT(strip, loaded_ - 1 - p_.g.ringSlots())
            << "row " << y << " asked for after its strip left the ring";
        return r_.row(y);
    }

  private:
    const Plane& p_;
    // Must be declared before r_, whose initialiser takes its data pointer.
    std::vector<int16_t> ring_;
    CoefficientRing r_;
    // Number of strips copied so far, and so the index of the next one.
    int64_t loaded_ = 0;
};

struct Shape {
    int64_t w;
    int64_t h;
    int comps;
    int levels;
};

class RunningTransform : public ::testing::TestWithParam<Shape> {};

// Checks the running forward transform against the reference, then feeds the reference
// coefficients to the running inverse and expects the input rows back from top to bottom.
TEST_P(RunningTransform, EqualsWholeLayerTransformBothWays) {
    const Shape s = GetParam();
    for (bool strips : {false, true}) {
        const Plane input = randomPlane(s.w, s.h, s.comps, s.levels, strips, 11);
        Plane whole = input;
        wholeForward(whole);
        ASSERT_EQ(runningForward(input), whole.v) << "strips " << strips;

        TwoStripRows rows(whole);
        std::vector<uint8_t> block(static_cast<size_t>(InverseTransform::memorySize(whole.g)) + 16);
        InverseTransform inv;
        inv.layout(block.data(), whole.g, &rows);
        // The inverse runs on a copy, because rows still reads its coefficients out of whole. The
        // check after it shows that the reference pair itself is lossless.
        Plane back = whole;
        wholeInverse(back);
        ASSERT_EQ(back.v, input.v);
        for (int64_t y = 0; y < whole.g.paddedHeight; ++y) {
            const int16_t* row = inv.nextRow();
            ASSERT_TRUE(std::equal(row, row + whole.g.rowValues(),
                                   input.v.begin() + y * whole.g.rowValues()))
                << "row " << y << " strips " << strips;
        }
    }
}

// Covers each level count from 3 to 10. From the second shape on the height exceeds two strips,
// for instance 2100 lines against strips of 1024, so a ring of two strips has to wrap round.
INSTANTIATE_TEST_SUITE_P(Levels, RunningTransform,
                         ::testing::Values(Shape{5, 3, 1, 3}, Shape{40, 70, 3, 3},
                                           Shape{33, 100, 1, 4}, Shape{70, 300, 1, 5},
                                           Shape{20, 400, 3, 6}, Shape{130, 600, 1, 7},
                                           Shape{10, 1100, 1, 8}, Shape{9, 1300, 1, 9},
                                           Shape{3, 2100, 1, 10}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             const Shape& s = info.param;
                             return std::to_string(s.w) + "x" + std::to_string(s.h) + "x" +
                                    std::to_string(s.comps) + "_L" + std::to_string(s.levels);
                         });

TEST(Transform, ConstantLayerGivesConstantLowPassAndNoDetail) {
    Plane p = randomPlane(24, 20, 1, 3, false, 1);
    // -28 is the grey value 100 after the level shift.
    std::fill(p.v.begin(), p.v.end(), int16_t{-28});
    wholeForward(p);
    for (int64_t y = 0; y < p.g.paddedHeight; ++y) {
        for (int64_t x = 0; x < p.g.paddedWidth; ++x) {
            // After three levels the low-pass values lie 2^3 = 8 samples apart. They keep the
            // constant unscaled, and everything between them is detail, which is 0.
            const bool low = x % 8 == 0 && y % 8 == 0;
            EXPECT_EQ(p.at(x, y, 0), low ? -28 : 0) << x << "," << y;
        }
    }
}

TEST(SampleConversion, PadsColumnsByRepeatingAndRowsByTheWeightedRowAbove) {
    // Width 5 with three levels pads to 16: columns 5 to 15 repeat column 4.
    EXPECT_EQ(paddedSize(5, 3), 16);
    EXPECT_EQ(paddedSize(16, 3), 16);
    EXPECT_EQ(paddedSize(17, 3), 24);
    const uint8_t line[5] = {0, 10, 20, 30, 255};
    std::vector<int16_t> row(16);
    convertInputLine(line, 5, 1, 16, row.data());
    EXPECT_EQ(row[0], -128);
    // Starts at the last real sample, 255 - 128 = 127, and runs through the eleven repeated
    // columns.
    for (int x = 4; x < 16; ++x) {
        EXPECT_EQ(row[x], 127);
    }
    std::vector<int16_t> below(16);
    makePaddingRow(row.data(), 5, 1, 16, below.data());
    // The weights 6, 5 and 5 add up to 16, hence the shift by 4. Column 0 has no left neighbour
    // and uses itself: -1998 >> 4 = -125, rounded down.
    EXPECT_EQ(below[0], (6 * -128 + 5 * -128 + 5 * -118) >> 4);
    EXPECT_EQ(below[1], (6 * -128 + 5 * -118 + 5 * -108) >> 4); // weight 6 on the left neighbour
    // The last real column has no right neighbour and takes the mean with its left one: 29 >> 1 =
    // 14.
    EXPECT_EQ(below[4], (-98 + 127) >> 1);
    EXPECT_EQ(below[15], below[4]);
    // A layer one pixel wide has no neighbours at all, so the sample is simply repeated.
    const int16_t single = 77;
    int16_t one[8];
    makePaddingRow(&single, 1, 1, 8, one);
    EXPECT_EQ(one[0], 77);
    EXPECT_EQ(one[7], 77);
}

TEST(SampleConversion, OutputClampsAndTurnsColourFormsBack) {
    // Adding 128 gives 255, 256, 0 and -1; the second and the last lie outside a byte and are
    // clamped.
    const int16_t grey[4] = {127, 128, -128, -129};
    uint8_t out[12];
    convertOutputLine(grey, 4, 1, 1, 0, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{255, 255, 0, 0}));
    // With 16 as the output type one grey sample becomes three equal bytes.
    convertOutputLine(grey, 1, 1, 1, 16, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{255, 255, 255}));
    // Type 6 holds ((R + 2G + B) >> 2) - 128, R - G, B - G.
    const int R = 200, G = 100, B = 30;
    // The values are 107 - 128 = -21, 100 and -70. Going back, G = 107 - ((100 - 70) >> 2) = 100,
    // then R = 100 + 100 and B = 100 - 70, so the rounding cancels out.
    const int16_t rct[3] = {static_cast<int16_t>(((R + 2 * G + B) >> 2) - 128), R - G, B - G};
    convertOutputLine(rct, 1, 3, 6, 16, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{R, G, B}));
    // Type 2 holds (R' + 2G' + B', (Y >> 2) - B', (Y >> 2) - R') with R' = R - 128.
    const int r = R - 128, g = G - 128, b = B - 128, y = r + 2 * g + b;
    // Here y = 72 - 56 - 98 = -82 and y >> 2 = -21, giving -82, 77 and -93. Going back, B' = -21 -
    // 77 = -98, R' = -21 + 93 = 72 and G' = (-82 - 72 + 98) / 2 = -28.
    const int16_t yuv[3] = {static_cast<int16_t>(y), static_cast<int16_t>((y >> 2) - b),
                            static_cast<int16_t>((y >> 2) - r)};
    convertOutputLine(yuv, 1, 3, 2, 16, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{R, G, B}));
    EXPECT_FALSE(outputSupported(0, 4));
    EXPECT_FALSE(outputSupported(16, 5));
    EXPECT_TRUE(outputSupported(16, 6));
}

} // namespace
