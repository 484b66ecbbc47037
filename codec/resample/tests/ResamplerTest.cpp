/*
 * Checks the resampler against a slow model that works out every output pixel directly from the
 * source. The model renders the whole scaled and turned image, run() drives the resampler through
 * set-up, memory size, layout and rising line numbers, and crop() cuts the same rectangle out of
 * the model's image so that the two can be compared byte for byte. Small hand-worked cases pin the
 * rounding and edge rules, and a parameterised test covers zooms, pixel kinds, orientations and
 * random rectangles, with the source in memory or fetched by callback. Seeds are fixed, so a
 * failing case repeats.
 */
#include "codec/resample/Resampler.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

struct Raster {
    int32_t width = 0;
    int32_t height = 0;
    int32_t kind = kResampleGrey;
    std::vector<uint8_t> bytes;

    // Rows are tight, and a bitonal row is rounded up to whole bytes: 19 pixels take (19 + 7) / 8
    // = 3 bytes. The 64-bit result also widens row offsets computed from it.
    int64_t stride() const {
        return kind == kResampleBitonal ? (width + 7) / 8
                                        : int64_t{width} * (kind == kResampleGrey ? 1 : 3);
    }
    int components() const { return kind == kResampleBitonal || kind == kResampleGrey ? 1 : 3; }
    // Component c of pixel (x, y) as the resampler sees it (bitonal: 0/255).
    int value(int32_t x, int32_t y, int c) const {
        const uint8_t* row = bytes.data() + y * stride();
        if (kind == kResampleBitonal) {
            return ((row[x / 8] >> (7 - x % 8)) & 1) != 0 ? 0 : 255;
        }
        return row[x * components() + c];
    }
};

Raster randomRaster(int32_t w, int32_t h, int32_t kind, uint32_t seed) {
    Raster r{w, h, kind, {}};
    std::mt19937 rng(seed);
    // For bitonal rasters the unused bits at the end of each row are random too, so a resampler
    // that let them into its output would differ from the reference.
    r.bytes.resize(static_cast<size_t>(r.stride() * h));
    for (auto& b : r.bytes) {
        b = static_cast<uint8_t>(rng());
    }
    return r;
}

struct Output {
    int32_t width = 0;
    int32_t height = 0;
    int components = 1;
    std::vector<uint8_t> pixels; // rows of width x components
    int at(int32_t x, int32_t y, int c) const {
        return pixels[static_cast<size_t>((y * width + x) * components + c)];
    }
};

// Pixel (x, y) of the source seen along the output's lines.
int oriented(const Raster& s, int orientation, int32_t x, int32_t y, int c) {
    // x runs along an output line and y counts lines, so the quarter turns swap the roles of row
    // and column. For a source 3 wide and 2 high turned by a quarter, output pixel (0, 0) is
    // source pixel (0, 1), the bottom left one.
    switch (orientation) {
    case kOrientationHalf:
        return s.value(s.width - 1 - x, s.height - 1 - y, c);
    case kOrientationQuarter:
        return s.value(y, s.height - 1 - x, c);
    case kOrientationThreeQuarter:
        return s.value(s.width - 1 - y, x, c);
    default:
        return s.value(x, y, c);
    }
}

// The scaling rules written out plainly over the whole output.
Output reference(const Raster& s, int orientation, int num, int den) {
    const bool turned =
        orientation == kOrientationQuarter || orientation == kOrientationThreeQuarter;
    const int32_t w = turned ? s.height : s.width;
    const int32_t h = turned ? s.width : s.height;
    // Reducing first decides which rule applies: 4/2 becomes 2/1 and is interpolated, whereas
    // unreduced it would fall into the area average.
    const int g = std::gcd(num, den);
    num /= g;
    den /= g;
    Output o;
    // Sizes round down, so a partly covered last pixel is dropped: 19 columns at 2/3 give 38 / 3 =
    // 12. Each pixel that remains is therefore fully covered by the source.
    o.width = static_cast<int32_t>(int64_t{w} * num / den);
    o.height = static_cast<int32_t>(int64_t{h} * num / den);
    o.components = s.components();
    o.pixels.resize(static_cast<size_t>(o.width * o.height * o.components));
    auto v = [&](int32_t x, int32_t y, int c) { return oriented(s, orientation, x, y, c); };
    for (int32_t Y = 0; Y < o.height; ++Y) {
        for (int32_t X = 0; X < o.width; ++X) {
            for (int c = 0; c < o.components; ++c) {
                int value = 0;
                if (num == den) {
                    value = v(X, Y, c);
                } else if (den == 1) {
                    const int n = num;
                    auto horizontal = [&](int32_t row) {
                        // Interpolation across starts half a step in, so the first n / 2 columns
                        // repeat source column 0.
                        if (X < n / 2) {
                            return v(0, row, c);
                        }
                        // k is the left source column of the pair and i the step towards the right
                        // one. Doubling, X = 2 gives k = 0 and i = 1, halfway between columns 0
                        // and 1; X = 3 gives k = 1 and i = 0, column 1 itself.
                        int32_t k = (X - n / 2) / n;
                        int i = (X - n / 2) % n;
                        // Past the last pair the value stays at that pair's final step and never
                        // reaches the last source column: doubling 100, 200 ends in 150. A source
                        // one pixel wide has no pair, so its only value is used.
                        if (k >= w - 1) {
                            if (w == 1) {
                                return v(0, row, c);
                            }
                            k = w - 2;
                            i = n - 1;
                        }
                        // Dividing before multiplying is part of the expected result, since the
                        // step is truncated towards zero: a difference of 50 at n = 3 gives steps
                        // of 16, so i = 2 adds 32 and not 33.
                        return v(k, row, c) + i * ((v(k + 1, row, c) - v(k, row, c)) / n);
                    };
                    // Down the page there is no half-step offset, so output line r * n equals the
                    // horizontally scaled source line r. Below the last source line b falls back
                    // to a, which makes the line repeat.
                    const int32_t r = Y / n;
                    const int i = Y % n;
                    const int a = horizontal(r);
                    const int b = r + 1 < h ? horizontal(r + 1) : a;
                    value = a + i * ((b - a) / n);
                } else {
                    // Area average on a common integer grid: a source pixel spans num units and an
                    // output pixel den units, so overlaps are exact. At 3/2, output column 1
                    // covers units 2 to 4 and takes one unit each from source columns 0 and 1.
                    int64_t sum = 0;
                    for (int32_t l = 0; l < h; ++l) {
                        const int64_t oy = std::min<int64_t>((Y + 1) * den, (l + 1) * num) -
                                           std::max<int64_t>(Y * den, l * num);
                        if (oy <= 0) {
                            continue;
                        }
                        for (int32_t k = 0; k < w; ++k) {
                            const int64_t ox = std::min<int64_t>((X + 1) * den, (k + 1) * num) -
                                               std::max<int64_t>(X * den, k * num);
                            if (ox > 0) {
                                sum += ox * oy * v(k, l, c);
                            }
                        }
                    }
                    // The overlap weights of one output pixel add up to den * den, so this is the
                    // mean, rounded down.
                    value = static_cast<int>(sum / (int64_t{den} * den));
                }
                o.pixels[static_cast<size_t>((Y * o.width + X) * o.components + c)] =
                    static_cast<uint8_t>(value);
            }
        }
    }
    return o;
}

void copyLinePart(void* owner, uint8_t* destination, int32_t line, int32_t first, int32_t end) {
    const auto* s = static_cast<const Raster*>(owner);
    const uint8_t* row = s->bytes.data() + line * s->stride();
    if (s->kind == kResampleBitonal) {
        // Bitonal parts start at the byte holding `first` and run through the byte holding the
        // last column: columns 10 to 18 copy bytes 1 and 2, with no shift to bring column 10 to
        // the front.
        std::copy(row + first / 8, row + (end + 7) / 8, destination);
    } else {
        std::copy(row + first * s->components(), row + end * s->components(), destination);
    }
}

// Runs a resampler over `rect` and gathers its lines.
Output run(const Raster& s, int orientation, int num, int den, ResampleRect rect,
           bool callback = false) {
    Resampler r;
    // The raster doubles as the callback's owner; the const_cast only satisfies the void pointer,
    // as copyLinePart reads it back as const. With the callback the source pointer is null, so
    // pixels can come from nowhere else.
    EXPECT_EQ(Resampler_Setup(&r, callback ? nullptr : s.bytes.data(), s.width, s.height,
                              orientation, s.kind, num, den, &rect, const_cast<Raster*>(&s),
                              callback ? copyLinePart : nullptr),
              0);
    // The size is known only after set-up, and the block has to outlive the line loop because the
    // resampler's working buffers lie in it.
    std::vector<uint8_t> block(static_cast<size_t>(Resampler_MemorySize(&r)));
    Resampler_Layout(&r, block.data());
    Output o;
    o.width = rect.right - rect.left;
    o.height = rect.bottom - rect.top;
    o.components = s.components();
    for (int32_t j = 0; j < o.height; ++j) {
        const uint8_t* line = Resampler_Line(&r, j);
        // The line is copied before the next one is requested, so nothing here relies on a
        // returned pointer staying valid.
        o.pixels.insert(o.pixels.end(), line, line + o.width * o.components);
    }
    EXPECT_EQ(Resampler_Line(&r, o.height), nullptr);
    return o;
}

Output crop(const Output& full, ResampleRect rect) {
    Output o;
    o.width = rect.right - rect.left;
    o.height = rect.bottom - rect.top;
    o.components = full.components;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        for (int32_t x = rect.left; x < rect.right; ++x) {
            for (int c = 0; c < full.components; ++c) {
                o.pixels.push_back(static_cast<uint8_t>(full.at(x, y, c)));
            }
        }
    }
    return o;
}

TEST(Resampler, HalfTurnAtOneToOneReversesRowsLastFirst) {
    Raster s{3, 2, kResampleGrey, {1, 2, 3, 4, 5, 6}};
    // The rectangle's members are in the order top, left, right, bottom, so this means 3 columns
    // by 2 lines.
    const Output o = run(s, kOrientationHalf, 1, 1, {0, 0, 3, 2});
    EXPECT_EQ(o.pixels, (std::vector<uint8_t>{6, 5, 4, 3, 2, 1}));
}

TEST(Resampler, DoublingInterpolatesWithAHalfStepAcrossOnly) {
    Raster s{3, 2, kResampleGrey, {0, 100, 200, 100, 200, 250}};
    const Output o = run(s, kOrientationStored, 2, 1, {0, 0, 6, 4});
    EXPECT_EQ(std::vector<uint8_t>(o.pixels.begin(), o.pixels.begin() + 6),
              (std::vector<uint8_t>{0, 0, 50, 100, 150, 150}));
    // Source lines r and r + 1 of 0 and 100 give output lines 2r = 0 and 2r + 1 = 50.
    EXPECT_EQ(o.at(0, 1, 0), 50);
    EXPECT_EQ(o.at(1, 1, 0), 50);
    EXPECT_EQ(o.at(3, 1, 0), 150);
    // The last source line repeats downwards.
    EXPECT_EQ(o.at(3, 3, 0), o.at(3, 2, 0));
}

TEST(Resampler, HalvingABitonalSourceAveragesItsFourPixels) {
    Raster s{2, 2, kResampleBitonal, {0x80, 0x00}}; // one black pixel in four
    const Output o = run(s, kOrientationStored, 1, 2, {0, 0, 1, 1});
    // Three white pixels of 255 and one black of 0 sum to 765, and 765 / 4 rounds down to 191.
    EXPECT_EQ(o.pixels, (std::vector<uint8_t>{191}));
}

TEST(Resampler, ThreeHalvesAveragesByOverlap) {
    Raster s{4, 2, kResampleGrey, {0, 90, 180, 255, 0, 90, 180, 255}};
    const Output o = run(s, kOrientationStored, 3, 2, {0, 0, 6, 3});
    // Output column 4 covers half of 180 and half of 255, which is 217.5 and is cut to 217. Both
    // source rows are equal, so the vertical weights do not alter the values.
    EXPECT_EQ(std::vector<uint8_t>(o.pixels.begin(), o.pixels.begin() + 6),
              (std::vector<uint8_t>{0, 45, 90, 180, 217, 255}));
}

TEST(Resampler, ZoomIsReducedFirst) {
    const Raster s = randomRaster(7, 5, kResampleGrey, 3);
    EXPECT_EQ(run(s, kOrientationStored, 4, 2, {0, 0, 14, 10}).pixels,
              run(s, kOrientationStored, 2, 1, {0, 0, 14, 10}).pixels);
    EXPECT_EQ(run(s, kOrientationStored, 3, 3, {0, 0, 7, 5}).pixels, s.bytes);
}

struct Zoom {
    int num;
    int den;
};

class ResamplerAgainstReference : public ::testing::TestWithParam<Zoom> {};

TEST_P(ResamplerAgainstReference, EveryKindOrientationAndRectangle) {
    const Zoom z = GetParam();
    std::mt19937 rng(static_cast<uint32_t>(z.num * 100 + z.den));
    for (int32_t kind : {kResampleBitonal, kResampleGrey, 104}) {
        // The sides differ, so a mix-up of width and height in a quarter turn shows, and 19 is no
        // multiple of 8, so bitonal rows end inside a byte.
        const Raster s = randomRaster(19, 13, kind, static_cast<uint32_t>(kind));
        for (int orientation = -1; orientation <= 2; ++orientation) {
            const Output full = reference(s, orientation, z.num, z.den);
            const ResampleRect whole{0, 0, full.width, full.height};
            const Output all = run(s, orientation, z.num, z.den, whole);
            // A wrong full image ends this zoom's test here, before the rectangles add failures
            // with the same cause.
            ASSERT_EQ(all.pixels, full.pixels) << "kind " << kind << " orientation " << orientation;
            for (int i = 0; i < 4; ++i) {
                ResampleRect rect;
                // The + 1 lets an edge sit on the far border and keeps the modulus above zero, so
                // empty rectangles can occur as well.
                rect.left = static_cast<int32_t>(rng() % (full.width + 1));
                rect.right = rect.left + static_cast<int32_t>(rng() % (full.width - rect.left + 1));
                rect.top = static_cast<int32_t>(rng() % (full.height + 1));
                rect.bottom = rect.top + static_cast<int32_t>(rng() % (full.height - rect.top + 1));
                const bool callback = i % 2 == 1;
                EXPECT_EQ(run(s, orientation, z.num, z.den, rect, callback).pixels,
                          crop(full, rect).pixels)
                    << "kind " << kind << " orientation " << orientation << " rect " << rect.left
                    << "," << rect.top << "-" << rect.right << "," << rect.bottom << " callback "
                    << callback;
            }
        }
    }
}

// 1/1 copies, 2/1 and 3/1 interpolate, and the rest are area averages, including the enlargements
// 3/2 and 7/2. Denominators 5 and 7 lie beyond the den <= 4 range of the area table.
INSTANTIATE_TEST_SUITE_P(Zooms, ResamplerAgainstReference,
                         ::testing::Values(Zoom{1, 1}, Zoom{2, 1}, Zoom{3, 1}, Zoom{1, 2},
                                           Zoom{2, 3}, Zoom{3, 2}, Zoom{1, 4}, Zoom{1, 5},
                                           Zoom{5, 7}, Zoom{7, 2}),
                         [](const ::testing::TestParamInfo<Zoom>& info) {
                             // A slash is not allowed in a test name, hence the spelled-out form
                             // such as 3_over_2.
                             return std::to_string(info.param.num) + "_over_" +
                                    std::to_string(info.param.den);
                         });

TEST(Resampler, QuarterTurnOfAColourLayerEqualsTheTurnedLayer) {
    const Raster s = randomRaster(11, 8, 103, 5);
    // The layer turned a quarter forward by hand: row j is column j read upwards.
    Raster turnedLayer{8, 11, 103, {}};
    for (int32_t j = 0; j < 11; ++j) {
        for (int32_t p = 0; p < 8; ++p) {
            for (int c = 0; c < 3; ++c) {
                turnedLayer.bytes.push_back(static_cast<uint8_t>(s.value(j, 7 - p, c)));
            }
        }
    }
    const ResampleRect rect{0, 0, 5, 7}; // output 8 x 11 at 2/3: 5 x 7
    EXPECT_EQ(run(s, kOrientationQuarter, 2, 3, rect).pixels,
              run(turnedLayer, kOrientationStored, 2, 3, rect).pixels);
}

TEST(Resampler, RefusesWhatItCannotServe) {
    Raster s{4, 4, kResampleGrey, std::vector<uint8_t>(16, 9)};
    Resampler r;
    ResampleRect rect{0, 0, 4, 4};
    EXPECT_EQ(Resampler_Setup(&r, s.bytes.data(), 4, 4, -1, kResampleGrey, 0, 1, &rect, nullptr),
              -3);
    EXPECT_EQ(Resampler_Setup(&r, s.bytes.data(), 4, 4, -1, kResampleGrey, 1, 0, &rect, nullptr),
              -3);
    EXPECT_EQ(Resampler_Setup(&r, s.bytes.data(), 4, 4, 3, kResampleGrey, 1, 1, &rect, nullptr),
              -3);
    EXPECT_EQ(Resampler_Setup(&r, s.bytes.data(), 0, 4, -1, kResampleGrey, 1, 1, &rect, nullptr),
              -3);
    // A null source is refused here because no line callback is given either.
    EXPECT_EQ(Resampler_Setup(&r, nullptr, 4, 4, -1, kResampleGrey, 1, 1, &rect, nullptr), -3);
    ResampleRect beyond{0, 0, 5, 4};
    EXPECT_EQ(Resampler_Setup(&r, s.bytes.data(), 4, 4, -1, kResampleGrey, 1, 1, &beyond, nullptr),
              -3);
    // Top 2 lies below bottom 1, although each edge taken alone is inside the output.
    ResampleRect reversed{2, 0, 4, 1};
    EXPECT_EQ(
        Resampler_Setup(&r, s.bytes.data(), 4, 4, -1, kResampleGrey, 1, 1, &reversed, nullptr), -3);
    // An empty rectangle is acceptable in itself, as the 1/4 call shows, so the refusal at 1/5000
    // is down to the zoom, which would shrink 4 pixels to none.
    ResampleRect none{0, 0, 0, 0};
    EXPECT_EQ(Resampler_Setup(&r, s.bytes.data(), 4, 4, -1, kResampleGrey, 1, 5000, &none, nullptr),
              -3);
    EXPECT_EQ(Resampler_Setup(&r, s.bytes.data(), 4, 4, -1, kResampleGrey, 1, 4, &none, nullptr),
              0);
}

} // namespace
