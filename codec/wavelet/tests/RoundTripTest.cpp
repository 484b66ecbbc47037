/*
 * Encodes a smooth layer without loss, decodes it again and demands the same bytes. Each Case
 * supplies size, sample type, level count and strip setting to the one parameterised test, which
 * also checks that no strip reported a failure. A failing case can be told from its generated
 * name.
 */
#include "WaveletTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace tvx::wavelet;
using namespace tvx::wavelet::test;

namespace {

struct Case {
    int width;
    int height;
    int sampleType;
    int levels;
    bool stripMode;
};

class LosslessRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(LosslessRoundTrip, GivesBackEveryByte) {
    const Case c = GetParam();
    const Layer layer = smoothLayer(c.width, c.height, c.sampleType, 7);
    EncodeSettings s;
    s.levels = c.levels;
    s.stripMode = c.stripMode;
    const Encoded e = encode(layer, s);
    ASSERT_EQ(e.code, kOk);
    const Decoded d = decode(e.stream, c.sampleType);
    ASSERT_EQ(d.code, kOk);
    EXPECT_EQ(d.stripFailure, 0);
    EXPECT_EQ(d.layer.pixels, layer.pixels);
}

// The sizes sit at awkward edges: a single pixel, and 257 lines or 129 columns, one more than a
// multiple of 128 = 2^7 at seven levels.
INSTANTIATE_TEST_SUITE_P(Sizes, LosslessRoundTrip,
                         ::testing::Values(Case{1, 1, kWaveletGrey, 3, false},
                                           Case{5, 3, kWaveletGrey, 3, false},
                                           Case{17, 9, kWaveletThreeByte, 3, false},
                                           Case{64, 40, kWaveletGrey, 4, true},
                                           Case{33, 70, kWaveletThreeByte, 3, true},
                                           Case{100, 257, kWaveletGrey, 7, true},
                                           Case{129, 128, kWaveletThreeByte, 7, true},
                                           Case{300, 200, kWaveletThreeByte, 7, false}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             const Case& c = info.param;
                             // Test names must be unique and may hold only letters, digits and
                             // underscores, for example 33x70_colour_L3_strips.
                             return std::to_string(c.width) + "x" + std::to_string(c.height) +
                                    (c.sampleType == kWaveletGrey ? "_grey" : "_colour") + "_L" +
                                    std::to_string(c.levels) + (c.stripMode ? "_strips" : "_whole");
                         });

} // namespace
