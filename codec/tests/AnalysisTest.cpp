// The analysis steps of compression: line conversion, segmentation,
// classification and the layer and thumbnail builders.
#include "codec/analysis/Classifier.h"
#include "codec/analysis/LineConvert.h"
#include "codec/analysis/Segmenter.h"
#include "codec/core/Allocator.h"
#include "codec/layers/ColourBuilder.h"
#include "codec/layers/ThumbBuilder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pvc;

namespace {

// Runs the segmenter over a grey page and returns its class lines.
std::vector<std::vector<uint8_t>> segment(const std::vector<std::vector<uint8_t>>& page,
                                          SegmentParams params) {
    // The size comes from the page, which must therefore have at least one row. params is a copy,
    // so the caller can reuse its own for pages of another size.
    params.width = static_cast<int>(page[0].size());
    params.height = static_cast<int>(page.size());
    Segmenter s;
    s.setup(params);
    std::vector<uint8_t> memory(s.memorySize() + 16);
    s.layout(memory.data());
    std::vector<std::vector<uint8_t>> out(page.size(), std::vector<uint8_t>(page[0].size()));
    const int lag = s.latency();
    // Classes trail the input: line n is asked for once line n + lag has been pushed. The extra
    // lag rounds push nothing and only bring out the last lines.
    for (int i = 0; i < params.height + lag; ++i) {
        if (i < params.height) {
            s.pushLine(i, page[i].data(), 1);
        }
        const int n = i - lag;
        if (n >= 0) {
            // The grey line is handed over a second time for classification, so a caller has to
            // keep each line until its classes are out.
            s.classLine(n, page[n].data(), 1, out[n].data());
        }
    }
    return out;
}

std::vector<std::vector<uint8_t>> pageWithRectangle(int w, int h, uint8_t paper, uint8_t ink) {
    std::vector<std::vector<uint8_t>> page(h, std::vector<uint8_t>(w, paper));
    // The ink fills the second quarter in both directions: on a 40 x 20 page that is columns 10 to
    // 19 and rows 5 to 9.
    for (int y = h / 4; y < h / 2; ++y) {
        for (int x = w / 4; x < w / 2; ++x) {
            page[y][x] = ink;
        }
    }
    return page;
}

// A colour builder fed a page of one colour with the given class per pixel.
std::vector<uint8_t> buildLayer(ColourBuilderParams p, uint8_t value, uint8_t cls) {
    ColourBuilder b;
    b.setup(p);
    std::vector<uint8_t> memory(b.memorySize() + 16);
    b.layout(memory.data());
    std::vector<uint8_t> line(static_cast<size_t>(p.pageWidth) * p.channels, value);
    std::vector<uint8_t> classes(static_cast<size_t>(p.pageWidth), cls);
    // After the last page line the builder is called latency() more times with null pointers, so
    // that it can finish blocks still pending; the layer is read only after that.
    for (int n = 0; n < p.pageHeight + b.latency(); ++n) {
        b.line(n, n < p.pageHeight ? line.data() : nullptr,
               n < p.pageHeight ? classes.data() : nullptr);
    }
    return std::vector<uint8_t>(b.layer(), b.layer() + static_cast<size_t>(b.width()) * b.height() *
                                                           p.channels);
}

} // namespace

TEST(Analysis, LumaChromaForm) {
    uint8_t out[3];
    toLumaChroma(255, 255, 255, out);
    EXPECT_EQ(out[0], 255);
    toLumaChroma(0, 0, 0, out);
    EXPECT_EQ(out[0], 0);
    // Black has both colour channels at 127, the neutral level in this form, and not at 0.
    EXPECT_EQ(out[1], 127);
    EXPECT_EQ(out[2], 127);
    // The same colour in the two byte orders: kind 104 takes the bytes reversed against kind 103,
    // so both must convert to equal results.
    uint8_t bgr[3] = {10, 20, 200};
    uint8_t rgb[3] = {200, 20, 10};
    uint8_t a[3], b[3];
    lineConvert(104, 1, bgr, a);
    lineConvert(103, 1, rgb, b);
    EXPECT_EQ(std::vector<uint8_t>(a, a + 3), std::vector<uint8_t>(b, b + 3));
    // A set bit becomes 255 here. 0x40 in the second byte is pixel 9, which checks that the bit
    // order carries on across the byte border.
    uint8_t bits[2] = {0x80, 0x40};
    uint8_t grey[10];
    lineConvert(100, 10, bits, grey);
    EXPECT_EQ(grey[0], 255);
    EXPECT_EQ(grey[1], 0);
    EXPECT_EQ(grey[9], 255);
    EXPECT_FALSE(lineConvert(105, 1, bits, grey));
}

TEST(Analysis, FixedThresholdMarksTheDarkRectangle) {
    auto page = pageWithRectangle(40, 20, 230, 40);
    SegmentParams p;
    p.adaptive = false;
    auto classes = segment(page, p);
    EXPECT_EQ(classes[7][12], kSegDarkContrast);
    EXPECT_EQ(classes[0][0], kSegLightContrast);
    EXPECT_EQ(classes[19][39], kSegLightContrast);
}

TEST(Analysis, AdaptiveSegmentation) {
    // No contrast anywhere: every pixel is light against the filled surface.
    std::vector<std::vector<uint8_t>> uniform(30, std::vector<uint8_t>(33, 200));
    SegmentParams p;
    p.adaptive = true;
    for (const auto& line : segment(uniform, p)) {
        for (uint8_t c : line) {
            ASSERT_EQ(c, kSegLight);
        }
    }
    // Dark ink on light paper: dark everywhere, inside a contrast region
    // near its edges.
    auto page = pageWithRectangle(64, 48, 220, 30);
    auto classes = segment(page, p);
    EXPECT_EQ(classes[12][20], kSegDarkContrast);
    // Clearing bit 0 leaves open whether the pixel also counts as contrast. Row 18 lies well
    // inside the ink of rows 12 to 23, and row 2 below is paper far from it, so only dark or light
    // is certain.
    EXPECT_EQ(classes[18][20] & ~1, kSegDark);
    EXPECT_EQ(classes[2][2] & ~1, kSegLight);
    // A page one line high is segmented once.
    std::vector<std::vector<uint8_t>> one(1, std::vector<uint8_t>(9, 100));
    one[0][4] = 0;
    EXPECT_EQ(segment(one, p).size(), 1u);
}

TEST(Analysis, SensitivityLimits) {
    // The names describe the limits, not the argument: 0 gives the highest variance limit and 100
    // the lowest, so a larger argument lets weaker edges count.
    EdgeLimits high = edgeLimitsFor(0);
    EXPECT_EQ(high.varianceLimit, 12750);
    EdgeLimits low = edgeLimitsFor(100);
    EXPECT_EQ(low.varianceLimit, 126);
    EXPECT_EQ(edgeLimitsFor(50).strongEdge, 160);
}

TEST(Analysis, ClassifierWithoutSegmentation) {
    ClassifyParams p;
    p.width = 8;
    p.height = 4;
    p.mode = 203;
    Classifier c;
    c.setup(p);
    EXPECT_EQ(c.latency(), 0);
    std::vector<uint8_t> seg(8, kSegNone), out(8, 0), grey(8, 0);
    ASSERT_TRUE(c.line(0, seg.data(), grey.data(), 1, out.data()));
    EXPECT_EQ(out, std::vector<uint8_t>(8, kClassPlainOther));
    p.mode = 202;
    p.layers = false;
    c.setup(p);
    // Both pairs of segment values map to one class each: 0 and 1 give 128, 252 and 253 give 32,
    // so bit 0 makes no difference in this set-up.
    seg = {0, 1, 252, 253, 0, 1, 252, 253};
    ASSERT_TRUE(c.line(0, seg.data(), grey.data(), 1, out.data()));
    EXPECT_EQ(out, (std::vector<uint8_t>{128, 128, 32, 32, 128, 128, 32, 32}));
}

TEST(Analysis, FullClassifierFindsATextStroke) {
    // A dark bar with sharp edges on light paper becomes mask; the paper not.
    const int w = 60, h = 40;
    auto page = pageWithRectangle(w, h, 230, 20);
    SegmentParams sp;
    sp.adaptive = false;
    auto seg = segment(page, sp);
    ClassifyParams p;
    p.width = w;
    p.height = h;
    p.mode = 201;
    p.resolution = 75;
    Classifier c;
    c.setup(p);
    std::vector<uint8_t> memory(c.memorySize() + 16);
    c.layout(memory.data());
    std::vector<std::vector<uint8_t>> classes(h, std::vector<uint8_t>(w));
    std::vector<uint8_t> out(w);
    for (int n = 0; n < h + c.latency(); ++n) {
        // True means a line of classes is ready, and it belongs to input line n - latency. The
        // result must be tested before indexing, as that number is negative during the first
        // calls.
        if (c.line(n, n < h ? seg[n].data() : nullptr, n < h ? page[n].data() : nullptr, 1,
                   out.data())) {
            classes[n - c.latency()] = out;
        }
    }
    // The bar covers rows 10 to 19 and columns 15 to 29, so (20, 15) is ink and (30, 2) is paper
    // above it.
    EXPECT_NE(classes[15][20] & kClassMask, 0);
    EXPECT_EQ(classes[2][30] & kClassMask, 0);
    // Masking with 0x60 compares two bits only, so other flags in the class may vary.
    EXPECT_EQ(classes[2][30] & 0x60, kClassExamined);
}

TEST(Analysis, ColourBuilderEdges) {
    ColourBuilderParams p;
    p.enabled = true;
    p.pageWidth = 10;
    p.pageHeight = 10;
    p.factor = 1;
    p.channels = 1;
    // f = 1: one block a pixel, 10 rows for 10 lines.
    auto layer = buildLayer(p, 90, 0x20);
    EXPECT_EQ(layer.size(), 100u);
    EXPECT_EQ(layer[55], 255 - 90); // the background's first channel is stored inverted

    // A width that is not a multiple of the factor: the last column averages
    // only what lies inside the page.
    p.pageWidth = 7;
    p.factor = 3;
    layer = buildLayer(p, 90, 0x20);
    // Both sides round up: 7 columns make 3 blocks and 10 lines make 4, together 12. Block 11
    // covers the single page pixel in column 6 of row 9, and dividing by a full 9 pixels would
    // give a wrong mean there.
    EXPECT_EQ(layer.size(), 12u);
    EXPECT_EQ(layer[2], 255 - 90);
    EXPECT_EQ(layer[11], 255 - 90);

    // A foreground without text is 128 everywhere.
    p.foreground = true;
    p.channels = 3;
    // The page value 40 must not show through, and 128 is expected in all three channels.
    layer = buildLayer(p, 40, 0x20);
    for (uint8_t v : layer) {
        ASSERT_EQ(v, 128);
    }
    // Mode 203: the plain mean; a white page gives 0.
    p.foreground = false;
    p.wholePage = true;
    p.channels = 1;
    layer = buildLayer(p, 255, 32);
    for (uint8_t v : layer) {
        ASSERT_EQ(v, 0);
    }
}

TEST(Analysis, ThumbnailGeometryAndModes) {
    ThumbParams p;
    p.enabled = true;
    p.pageWidth = 2480;
    p.pageHeight = 3508;
    p.maxWidth = 100;
    p.maxHeight = 100;
    p.colourInput = true;
    p.mask = true;
    p.background = true;
    ThumbBuilder t;
    t.setup(p);
    // The height decides: 3508 / 100 rounds up to 36, while the width alone would need 25. At 35
    // the height would be 101, one over the limit.
    EXPECT_EQ(t.factor(), 36);
    EXPECT_EQ(t.width(), 69);
    EXPECT_EQ(t.height(), 98);
    EXPECT_EQ(t.latency(), 35);
    EXPECT_EQ(t.mode(), 2);
    EXPECT_EQ(thumbnailMode(true, false, true, false), 5);
    EXPECT_EQ(thumbnailMode(false, true, false, false), 6);
    EXPECT_EQ(thumbnailMode(false, true, true, true), 9);
    EXPECT_TRUE(thumbnailIsColour(4));
    EXPECT_FALSE(thumbnailIsColour(1));
}
