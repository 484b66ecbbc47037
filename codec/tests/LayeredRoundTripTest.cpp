// Grey and colour pages through the whole codec: segmentation into mask and
// colour layers, wavelet layers, merge back. Lossy, so the check is a PSNR
// floor; the lossless setting (no segmentation, factor 1, full quality, no
// byte limit) must come back bit for bit (psnr() gives 99 for equal images).
#include "CodecFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pvctest;

namespace {

std::vector<uint8_t> tight(const Decoded& d, int pixelBytes) {
    std::vector<uint8_t> out;
    for (int y = 0; y < d.height; ++y) {
        const uint8_t* p = d.pixels.data() + static_cast<size_t>(y) * d.lineBytes;
        out.insert(out.end(), p, p + static_cast<size_t>(d.width) * pixelBytes);
    }
    return out;
}

struct LayeredCase {
    const char* name;
    int type;
    int width;
    int height;
    Settings settings;
    double minPsnr;
};

} // namespace

class LayeredRoundTrip : public ::testing::TestWithParam<LayeredCase> {};

TEST_P(LayeredRoundTrip, MergesBackCloseToTheInput) {
    const LayeredCase& c = GetParam();
    Image img = c.type == IPV_Colour_Grey ? greyPage(c.width, c.height, 3)
                                          : colourPage(c.width, c.height, 3, c.type);
    MemoryFile file;
    ASSERT_EQ(compress(img, c.settings, file), 0);
    Decoded d = decode(file.bytes, 0, c.type);
    ASSERT_EQ(d.result, 0);
    ASSERT_EQ(d.status, 0);
    ASSERT_EQ(d.width, c.width);
    ASSERT_EQ(d.height, c.height);
    const int pixelBytes = c.type == IPV_Colour_Grey ? 1 : 3;
    const double quality = psnr(tight(d, pixelBytes), img.pixels);
    RecordProperty("psnr", std::to_string(quality));
    EXPECT_GE(quality, c.minPsnr) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, LayeredRoundTrip,
    ::testing::Values(
        LayeredCase{
            "grey default", IPV_Colour_Grey, 240, 180, {{IPV_Prop_CompressionRatio, 4}}, 24.0},
        LayeredCase{"grey fixed threshold g4",
                    IPV_Colour_Grey,
                    97,
                    61,
                    {{IPV_Prop_AdaptiveSegmentation, 0},
                     {IPV_Prop_MaskCompression, 4},
                     {IPV_Prop_CompressionRatio, 2}},
                    24.0},
        LayeredCase{
            "rgb default", IPV_Colour_RGB, 240, 180, {{IPV_Prop_CompressionRatio, 4}}, 24.0},
        LayeredCase{"bgr light classifier",
                    IPV_Colour_BGR,
                    150,
                    90,
                    {{IPV_Prop_SegmentationMode, 202}, {IPV_Prop_CompressionRatio, 3}},
                    22.0},
        LayeredCase{"rgb full classifier 300dpi",
                    IPV_Colour_RGB,
                    200,
                    160,
                    {{IPV_Prop_SegmentationMode, 200},
                     {IPV_Prop_Resolution, 300},
                     {IPV_Prop_CompressionRatio, 4}},
                    22.0},
        // What the imaging library sets for a bitonal page handed over as grey.
        LayeredCase{"grey page with bitonal settings",
                    IPV_Colour_Grey,
                    300,
                    200,
                    {{IPV_Prop_BitsPerSample, 8},
                     {IPV_Prop_SegmentationMode, 202},
                     {IPV_Prop_ForegroundCompression, 0},
                     {IPV_Prop_BackgroundCompression, 34692},
                     {IPV_Prop_BackgroundFactor, 128},
                     {IPV_Prop_BackgroundQuality, 30},
                     {IPV_Prop_MaskCompression, 4}},
                    18.0},
        LayeredCase{"grey no segmentation",
                    IPV_Colour_Grey,
                    128,
                    100,
                    {{IPV_Prop_SegmentationMode, 203},
                     {IPV_Prop_BackgroundFactor, 1},
                     {IPV_Prop_CompressionRatio, 1},
                     {IPV_Prop_BackgroundQuality, 60}},
                    99.0}),
    [](const ::testing::TestParamInfo<LayeredCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n) {
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return n;
    });

// Narrow and flat pages: the colour layers are ceil(w / f) x ceil(h / f), so
// a page much higher than wide (or the reverse) has a layer whose width says
// less about the factor than its height. Every page written must merge back
// at its own size, at the factors the imaging library writes with.
//
// A side of w pixels gives back its factor f from its layer's ceil(w / f)
// samples once w >= f * (f - 1); below that it may give a smaller one. The
// widths are every one up to 20 (that bound for the factors 2, 3 and 5, and
// every remainder of them), and both sides of the multiples of 32 and 128
// where a layer at the factor 128 of a bilevel page gains a sample, with a
// width equal to, below and above each height; the widest is 300.
TEST(LayeredPage, EveryShapeMergesBackAtEveryFactor) {
    std::vector<int> widths;
    for (int w = 1; w <= 20; ++w) {
        widths.push_back(w);
    }
    for (int w :
         {31, 32, 33, 63, 64, 65, 96, 97, 127, 128, 129, 150, 192, 193, 255, 256, 257, 299, 300}) {
        widths.push_back(w);
    }
    struct Factors {
        const char* name;
        int type;
        Settings settings;
    };
    const std::vector<Factors> factorSets = {
        {"colour, default factors", IPV_Colour_RGB, {{IPV_Prop_CompressionRatio, 4}}},
        {"colour, foreground 2, background 5",
         IPV_Colour_RGB,
         {{IPV_Prop_ForegroundFactor, 2}, {IPV_Prop_BackgroundFactor, 5}}},
        // What the imaging library sets for a bilevel slot.
        {"grey, background 128",
         IPV_Colour_Grey,
         {{IPV_Prop_BitsPerSample, 8},
          {IPV_Prop_SegmentationMode, 202},
          {IPV_Prop_ForegroundCompression, 0},
          {IPV_Prop_BackgroundCompression, 34692},
          {IPV_Prop_BackgroundFactor, 128},
          {IPV_Prop_BackgroundQuality, 30},
          {IPV_Prop_MaskCompression, 4}}},
    };
    for (const Factors& set : factorSets) {
        for (int height : {1, 2, 3, 7, 64}) {
            for (int width : widths) {
                SCOPED_TRACE(std::string(set.name) + ", " + std::to_string(width) + " x " +
                             std::to_string(height));
                const Image img = set.type == IPV_Colour_Grey
                                      ? greyPage(width, height, 5)
                                      : colourPage(width, height, 5, set.type);
                MemoryFile file;
                ASSERT_EQ(compress(img, set.settings, file), 0);
                const Decoded d = decode(file.bytes, 0, set.type);
                EXPECT_EQ(d.result, 0);
                EXPECT_EQ(d.status, 0);
                EXPECT_EQ(d.width, width);
                EXPECT_EQ(d.height, height);
            }
        }
    }
}

TEST(LayeredPage, OutsideToolsReadEveryDirectory) {
    if (run("command -v tiffinfo") != 0) {
        GTEST_SKIP() << "libtiff-tools is needed";
    }
    MemoryFile file;
    ASSERT_EQ(compress(colourPage(300, 200, 1),
                       {{IPV_Prop_ThumbnailCompression, 34692}, {IPV_Prop_CompressionRatio, 5}},
                       file),
              0);
    ASSERT_EQ(compress(greyPage(100, 80, 2),
                       {{IPV_Prop_CompressionRatio, 5}, {IPV_Prop_MaskCompression, 4}}, file, true),
              0);
    const std::string path = tempPath("layered.tif");
    writeFile(path, file.bytes);
    std::string out;
    EXPECT_EQ(run("tiffdump " + path, &out), 0);
    run("tiffinfo " + path, &out);
    std::remove(path.c_str());
    // Unknown private tags and schemes are warnings; nothing is an error.
    EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    size_t directories = 0;
    for (size_t at = out.find("=== TIFF directory"); at != std::string::npos;
         at = out.find("=== TIFF directory", at + 1)) {
        ++directories;
    }
    // bit, thm, for, bac on the first page; bit, for, bac on the second.
    EXPECT_EQ(directories, 7u);
}
