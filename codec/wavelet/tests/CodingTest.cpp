// Coding under a budget and a quality floor, in pieces, with regions and
// private data.
#include "WaveletTestSupport.h"

#include <gtest/gtest.h>

using namespace tvx::wavelet;
using namespace tvx::wavelet::test;

namespace {

// The raw layer is 120 * 90 * 3 = 32400 bytes, so even the largest budget of 12000 asks for
// compression. Each round must beat the PSNR of the round before, which makes the ascending order
// of the budgets part of the test.
TEST(Coding, BudgetBoundsTheStreamAndMoreBytesDecodeBetter) {
    const Layer layer = smoothLayer(120, 90, kWaveletThreeByte, 1);
    double previous = 0;
    for (int64_t budget : {600, 1500, 4000, 12000}) {
        EncodeSettings s;
        s.levels = 5;
        s.qualityFloor = 1; // the budget rules from the first pass on
        s.budget = budget;
        s.bufferSize = 512;
        const Encoded e = encode(layer, s);
        ASSERT_EQ(e.code, kOk);
        EXPECT_LE(static_cast<int64_t>(e.stream.size()), budget);
        // Quality 60 is what a completely coded layer reports, so the two small budgets have to
        // stop below it. The larger ones are left open.
        if (budget < 4000) {
            EXPECT_LT(e.quality, 60);
        }
        const Decoded d = decode(e.stream, kWaveletThreeByte);
        ASSERT_EQ(d.code, kOk);
        const double q = psnr(d.layer, layer);
        EXPECT_GT(q, previous) << budget;
        previous = q;
    }
    EXPECT_GT(previous, 30.0);
}

TEST(Coding, QualityFloorIsCodedWhateverTheBudget) {
    const Layer layer = smoothLayer(64, 64, kWaveletGrey, 2);
    EncodeSettings s;
    s.levels = 4;
    // The raw layer is 64 * 64 = 4096 bytes. A floor of 43 needs far more than 300 bytes of it,
    // and the floor wins.
    s.budget = 300;
    s.bufferSize = 512;
    s.qualityFloor = 43; // stops after the pass 1 that reaches 43
    const Encoded stopped = encode(layer, s);
    ASSERT_EQ(stopped.code, kOk);
    EXPECT_EQ(stopped.quality, 43);
    s.qualityFloor = 42; // reaches 42 after a pass 3, then goes on within the budget
    // Budget 0 sets no limit here: coding runs on past the floor to quality 60, and the pixels
    // come back exactly.
    s.budget = 0;
    const Encoded full = encode(layer, s);
    EXPECT_EQ(full.quality, 60);
    EXPECT_EQ(decode(full.stream, kWaveletGrey).layer.pixels, layer.pixels);
}

TEST(Coding, EveryStripKeepsItsEndWordWhenTheBudgetIsLongUsedUp) {
    // The floor codes more than the whole budget in the first strip; the
    // later strips must still end where a reader can find them.
    const Layer layer = smoothLayer(64, 400, kWaveletThreeByte, 4);
    EncodeSettings s;
    s.levels = 3;
    s.stripMode = true;
    s.qualityFloor = 42;
    s.budget = 256;
    s.bufferSize = 1024;
    const Encoded e = encode(layer, s);
    ASSERT_EQ(e.code, kOk);
    const Decoded d = decode(e.stream, kWaveletThreeByte);
    ASSERT_EQ(d.code, kOk);
    EXPECT_EQ(d.stripFailure, 0);
    // With three levels a strip is 8 lines high, so 400 lines make 50 strips with one end word
    // each. The count starts at 44, where the data begins: WV 4, GE 14, CB 13, MV 8 and DT 5
    // bytes.
    EXPECT_EQ(countEndWords(e.stream, 44), 50);
    EXPECT_GT(psnr(d.layer, layer), 20.0);
}

// How the caller cuts up the work must not show in the result. The layer is encoded once in one go
// and once in small steps, for both strip settings, and streams, byte counts and pixels are
// compared.
TEST(Coding, PiecesGiveTheSameStreamAndPixels) {
    const Layer layer = smoothLayer(50, 77, kWaveletThreeByte, 6);
    for (bool strips : {false, true}) {
        EncodeSettings s;
        s.levels = 4;
        s.stripMode = strips;
        s.qualityFloor = 30;
        s.budget = 5000;
        s.bufferSize = 4096;
        const Encoded whole = encode(layer, s);
        // Seven lines at a time split the 77 lines into 11 equal steps, none of which ends on a
        // multiple of 16 before the last one.
        s.linesPerCall = 7;
        s.bufferSize = 1; // a flush after every byte
        const Encoded pieces = encode(layer, s);
        ASSERT_EQ(whole.code, kOk);
        ASSERT_EQ(pieces.code, kOk);
        EXPECT_EQ(whole.stream, pieces.stream);
        EXPECT_EQ(whole.bytesWritten, pieces.bytesWritten);
        const Decoded a = decode(whole.stream, kWaveletThreeByte);
        // Both decodes read the same stream, as the two were compared above; just the last
        // argument differs.
        const Decoded b = decode(whole.stream, kWaveletThreeByte, 16);
        ASSERT_EQ(a.code, kOk);
        ASSERT_EQ(b.code, kOk);
        EXPECT_EQ(a.layer.pixels, b.layer.pixels);
    }
}

// Noise gives the coder nothing to predict, so this checks exactness rather than compression. At 7
// and 10 levels the coarsest grid spacing is 128 and 1024 samples, more than either side of the
// layer, and padding fills much of the transform.
TEST(Coding, StripModeAndWholeLayerDecodeAlikeWhenLossless) {
    const Layer layer = randomLayer(37, 90, kWaveletGrey, 8);
    for (int levels : {3, 5, 7, 10}) {
        for (bool strips : {false, true}) {
            EncodeSettings s;
            s.levels = levels;
            // Budget and floor keep their defaults, which have to mean lossless coding for the
            // comparison below to hold.
            s.stripMode = strips;
            const Encoded e = encode(layer, s);
            ASSERT_EQ(e.code, kOk);
            const Decoded d = decode(e.stream, kWaveletGrey);
            ASSERT_EQ(d.code, kOk);
            EXPECT_EQ(d.layer.pixels, layer.pixels) << levels << " " << strips;
        }
    }
}

TEST(Coding, FewerThanThreeLevelsAreCodedWithThree) {
    const Layer layer = randomLayer(6, 5, kWaveletThreeByte, 9);
    for (int levels : {1, 2}) {
        EncodeSettings s;
        s.levels = levels;
        const Encoded e = encode(layer, s);
        ASSERT_EQ(e.code, kOk);
        const Decoded d = decode(e.stream, kWaveletThreeByte);
        ASSERT_EQ(d.code, kOk);
        // The reader sees the level count that was really used, not the one asked for.
        EXPECT_EQ(d.info.levels, 3);
        EXPECT_EQ(d.layer.pixels, layer.pixels);
    }
}

TEST(Coding, GreyStreamCanBeReadAsThreeBytes) {
    const Layer layer = smoothLayer(9, 9, kWaveletGrey, 10);
    EncodeSettings s;
    s.levels = 3;
    const Decoded d = decode(encode(layer, s).stream, kWaveletThreeByte);
    ASSERT_EQ(d.code, kOk);
    // Grey sample i is looked up at bytes 3i and 3i + 2 of the wider output, for example sample 5
    // at bytes 15 and 17.
    for (size_t i = 0; i < layer.pixels.size(); ++i) {
        EXPECT_EQ(d.layer.pixels[3 * i], layer.pixels[i]);
        EXPECT_EQ(d.layer.pixels[3 * i + 2], layer.pixels[i]);
    }
}

TEST(Coding, RegionsAndPrivateDataRoundTrip) {
    const Layer layer = smoothLayer(60, 40, kWaveletThreeByte, 11);
    EncodeSettings s;
    s.levels = 3;
    s.stripMode = true;
    s.regions = {{8, 4, 20, 12}, {40, 30, 10, 10}};
    s.regionShift = 3;
    s.privateData.assign(70000, 0x33); // three PR pieces
    // A different last byte reveals a final piece that is lost or put back in the wrong place.
    s.privateData[69999] = 0x44;
    const Encoded e = encode(layer, s);
    ASSERT_EQ(e.code, kOk);
    // The buffer has 10000 bytes to spare, so the reported length is what tells where the private
    // data ends.
    std::vector<uint8_t> got(80000);
    const Decoded d = decode(e.stream, kWaveletThreeByte, 0, &got);
    ASSERT_EQ(d.code, kOk);
    EXPECT_EQ(d.layer.pixels, layer.pixels);
    EXPECT_EQ(d.info.privateLength, 70000);
    ASSERT_EQ(got.size(), 80000u);
    EXPECT_TRUE(std::equal(s.privateData.begin(), s.privateData.end(), got.begin()));

    // Under a tight budget the region is coded first: it comes out better
    // than the rest of the layer.
    EncodeSettings tight = s;
    tight.privateData.clear();
    tight.stripMode = false;
    // The region is the left half of the 60 columns, over the full height.
    tight.regions = {{0, 0, 30, 40}};
    tight.qualityFloor = 1;
    tight.budget = 900;
    tight.bufferSize = 256;
    const Decoded lossy = decode(encode(layer, tight).stream, kWaveletThreeByte);
    ASSERT_EQ(lossy.code, kOk);
    // Sums the squared differences over columns x0 to x1 - 1, all 40 lines and all three
    // components. The sum is not divided by the pixel count, so two results compare only for spans
    // of equal width.
    auto error = [&](int x0, int x1) {
        double sum = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = x0; x < x1; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const size_t i = static_cast<size_t>((y * 60 + x) * 3 + c);
                    const double dd = static_cast<double>(lossy.layer.pixels[i]) - layer.pixels[i];
                    sum += dd * dd;
                }
            }
        }
        return sum;
    };
    // Both spans are 22 columns wide. They stay six columns away from the region's edge at column
    // 30, because wavelets there spread error from one side to the other.
    EXPECT_LT(error(2, 24), error(36, 58));
}

// Two separate failures: a budget below the header size, seen through the test helper, and an
// output buffer that fills up with nowhere to flush, seen by calling the codec directly.
TEST(Coding, FlushFailureAndTooSmallLimitAreReported) {
    const Layer layer = smoothLayer(30, 30, kWaveletGrey, 12);
    EncodeSettings s;
    s.levels = 3;
    s.budget = 20; // the header alone does not fit
    s.bufferSize = 64;
    EXPECT_EQ(encode(layer, s).code, kHeaderTooLarge);

    Layer copy = layer;
    WaveletImage img = copy.image();
    WaveletEncodeParams p;
    p.levels = 3;
    std::vector<uint8_t> small(16); // no flush callback and no room
    p.output = small.data();
    p.outputCapacity = 16;
    WaveletState st;
    // Init refuses a state without the magic, so it has to be set first.
    st.magic = kStateMagic;
    ASSERT_EQ(Wavelet_EncodeInit(&img, &p, &st), kOk);
    // The region sizes are known only after init. The 16 extra bytes pay for the alignment below,
    // which skips at most 15.
    std::vector<uint8_t> block(static_cast<size_t>(workingBlockSize(st)) + 16);
    // Rounds the address up to a multiple of 16: one that ends in 9 gives 9 + 15 = 24, which is
    // cut back to 16.
    attachWorkingBlock(st, reinterpret_cast<void*>(
                               (reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t{15}));
    p.firstLine = 0;
    p.endLine = 30;
    // All 30 lines go in with a single call, so it is both the first and the last. Init has
    // already accepted the 16-byte buffer; the shortage shows up here, while writing.
    p.flags = kWaveletFirstCall | kWaveletLastCall;
    EXPECT_EQ(Wavelet_Encode(&img, &p, &st), kFlushFailed);
}

} // namespace
