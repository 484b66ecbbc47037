// Hostile and cut streams: each answers its code, never reads outside the
// stream and never loops.
#include "WaveletTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tvx::wavelet;
using namespace tvx::wavelet::test;

namespace {

// Gives a lossless grey stream, 20 x 20 or with strips 20 x 60. The seed is fixed, so tests can
// call smoothLayer() with the same arguments to get the original pixels back.
std::vector<uint8_t> goodStream(bool strips = false) {
    EncodeSettings s;
    s.levels = 3;
    s.stripMode = strips;
    s.bufferSize = 256; // the layer writers' form: no QU, no ST
    return encode(smoothLayer(20, strips ? 60 : 20, kWaveletGrey, 5), s).stream;
}

// Offsets in goodStream(): WV 0, GE 4 (length at 6, type at 16), CB 18
// (levels at 26), MV 31, DT 39, data 44.
struct Damage {
    const char* what;
    // Works on the vector itself, since some cases insert bytes or cut the stream instead of
    // changing a value.
    std::function<void(std::vector<uint8_t>&)> apply;
    Code code;
};

class DamagedHeader : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedHeader, IsRefusedWithItsCode) {
    // Every case damages a fresh stream, so cases cannot influence each other.
    std::vector<uint8_t> s = goodStream();
    GetParam().apply(s);
    const Decoded d = decode(s, kWaveletGrey);
    EXPECT_EQ(d.code, GetParam().code) << GetParam().what;
}

// The low byte of a chunk length sits at its offset + 3, so s[7] is the length of GE, normally 14,
// and s[34] that of MV, normally 8. Width 20 pads to 24 at three levels, which is why a padded
// width of 8 contradicts GE. Cuts at 10, 39 and 43 fall inside GE, just before DT and inside DT.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedHeader,
    ::testing::Values(Damage{"not a wavelet stream", [](auto& s) { s[1] = 'X'; }, kMalformedHeader},
                      Damage{"version 3", [](auto& s) { s[2] = 3; }, kUnsupportedVersion},
                      Damage{"GE length 15", [](auto& s) { s[7] = 15; }, kMalformedHeader},
                      Damage{"chunk length 2", [](auto& s) { s[7] = 2; }, kMalformedHeader},
                      Damage{"chunk length 0", [](auto& s) { s[34] = 0; }, kMalformedHeader},
                      Damage{"coding type 9", [](auto& s) { s[16] = 9; }, kBadCodingType},
                      Damage{"two levels", [](auto& s) { s[26] = 2; }, kMalformedHeader},
                      Damage{"eleven levels", [](auto& s) { s[26] = 11; }, kMalformedHeader},
                      Damage{"padded width not from GE", [](auto& s) { s[23] = 8; },
                             kMalformedHeader},
                      Damage{"width 0", [](auto& s) { s[11] = 0; }, kMalformedHeader},
                      Damage{"height 0", [](auto& s) { s[15] = 0; }, kMalformedHeader},
                      Damage{"strip mode claimed", [](auto& s) { s[17] = 1; }, kMalformedHeader},
                      Damage{"GE renamed", [](auto& s) { s[4] = 'Q'; }, kMalformedHeader},
                      Damage{"data not word aligned",
                             [](auto& s) {
                                 // DT grows from 5 to 6 bytes and really gets the extra byte, so
                                 // the chunk itself is consistent. The data then starts at 45,
                                 // which is not a multiple of 4.
                                 s[42] = 6;
                                 s.insert(s.begin() + 44, 0);
                             },
                             kMalformedHeader},
                      Damage{"cut inside GE", [](auto& s) { s.resize(10); }, kHeaderTruncated},
                      Damage{"cut before DT", [](auto& s) { s.resize(39); }, kHeaderTruncated},
                      Damage{"cut inside DT", [](auto& s) { s.resize(43); }, kHeaderTruncated},
                      Damage{"MV length 127", [](auto& s) { s[34] = 0x7F; }, kMalformedHeader},
                      Damage{"unknown chunk running past the end",
                             [](auto& s) {
                                 // MV becomes an unknown chunk of length 0xFF08 = 65288. An
                                 // unknown chunk is skipped by its length, so running out of
                                 // stream is answered as truncation, while the known MV with
                                 // length 127 is malformed.
                                 s[31] = 'Z';
                                 s[33] = 0xFF;
                             },
                             kHeaderTruncated}));

// The info must be filled in even though the stream is refused, so that a caller can say which
// version it met.
TEST(DamagedStream, VersionIsReportedWhenRefused) {
    std::vector<uint8_t> s = goodStream();
    s[2] = 3;
    const Decoded d = decode(s, kWaveletGrey);
    EXPECT_EQ(d.code, kUnsupportedVersion);
    EXPECT_EQ(d.info.version, 3);
}

TEST(DamagedStream, UnknownChunkIsSkipped) {
    std::vector<uint8_t> s = goodStream();
    // The length of 8 includes the name and the length field, leaving four bytes of content. Being
    // a multiple of 4 it moves the data from 44 to 52 and keeps it aligned.
    const std::vector<uint8_t> extra = {'Z', 'Z', 0, 8, 1, 2, 3, 4};
    s.insert(s.begin() + 39, extra.begin(), extra.end());
    const Decoded d = decode(s, kWaveletGrey);
    ASSERT_EQ(d.code, kOk);
    EXPECT_EQ(d.layer.pixels, smoothLayer(20, 20, kWaveletGrey, 5).pixels);
}

TEST(DamagedStream, CutDataDecodesWhatArrivedWithoutError) {
    const std::vector<uint8_t> whole = goodStream(true);
    const Layer original = smoothLayer(20, 60, kWaveletGrey, 5);
    double last = 0;
    // From the bare header, through one data word, to a stream that lacks just its final end word.
    // Each result is compared with the one before it, so the order of the cuts matters.
    for (size_t cut :
         {size_t{44}, size_t{48}, whole.size() / 3, whole.size() / 2, whole.size() - 4}) {
        const std::vector<uint8_t> part(whole.begin(),
                                        whole.begin() + static_cast<std::ptrdiff_t>(cut));
        const Decoded d = decode(part, kWaveletGrey, 8);
        ASSERT_EQ(d.code, kOk) << cut;
        const double q = psnr(d.layer, original);
        // The small margin absorbs tiny differences in the PSNR between neighbouring cuts.
        EXPECT_GE(q + 0.01, last) << "more data never decodes worse, cut " << cut;
        last = q;
        // With no data at all, every coefficient stays 0. A sample of 0 stands for 128 after the
        // level shift, so the picture is plain mid-grey.
        if (cut == 44) {
            EXPECT_EQ(d.stripFailure, kStripNoData);
            EXPECT_EQ(d.layer.pixels, std::vector<uint8_t>(d.layer.pixels.size(), 128));
        }
    }
    EXPECT_EQ(decode(whole, kWaveletGrey).layer.pixels, original.pixels);
}

// Overwrites one to eight bytes behind the header in each of 200 rounds. The header stays intact,
// so decoding must answer kOk each time, whatever pixels come out. The fixed seed repeats the same
// damage on every run.
TEST(DamagedStream, GarbageAfterTheHeaderNeverCrashes) {
    const std::vector<uint8_t> whole = goodStream(true);
    std::mt19937 rng(3);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> s = whole;
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < flips; ++i) {
            // The modulus keeps the position between 44 and the last byte, so no header byte is
            // hit.
            const size_t at = 44 + rng() % (s.size() - 44);
            s[at] = static_cast<uint8_t>(rng());
        }
        const Decoded d = decode(s, kWaveletThreeByte, 8);
        EXPECT_EQ(d.code, kOk);
    }
}

TEST(DamagedStream, StripTableThatPointsAtNoEndWordStopsTheCoefficients) {
    // Buffer-only writing keeps the strip table; a wrong length there makes
    // the reader miss the end word where it looks, which ends the
    // coefficients of later strips without an error.
    EncodeSettings s;
    s.levels = 3;
    s.stripMode = true;
    const Layer layer = smoothLayer(16, 40, kWaveletGrey, 9);
    std::vector<uint8_t> stream = encode(layer, s).stream;
    const Decoded good = decode(stream, kWaveletGrey);
    ASSERT_EQ(good.code, kOk);
    // The untouched stream must decode exactly first, or the failure below would prove nothing.
    ASSERT_EQ(good.layer.pixels, layer.pixels);
    // ST follows WV (4), GE (14), CB (13), QU (6): its first length at 41.
    ASSERT_EQ(stream[37], 'S');
    // Lengths are 32-bit with the high byte first, so 44 is the low byte of the entry that starts
    // at 41. Adding 4 keeps the length a whole number of words, and the reader looks for the end
    // word one word off.
    stream[44] = static_cast<uint8_t>(stream[44] + 4);
    const Decoded d = decode(stream, kWaveletGrey);
    // The misplaced end word is reported in stripFailure only; the call itself still succeeds.
    ASSERT_EQ(d.code, kOk);
    EXPECT_EQ(d.stripFailure, kStripEndMisplaced);
}

// Walks through the checks one at a time: each step mends what the previous call complained about,
// so that the next check gets its turn. The magic is looked at before the geometry, as the empty
// image is not mentioned until the magic is right.
TEST(DamagedStream, StateWithoutMagicAndCallsOutOfOrderAreRefused) {
    WaveletState st;
    EXPECT_EQ(Wavelet_DecodeReset(&st), kBadStateMagic);
    WaveletImage img;
    WaveletEncodeParams p;
    EXPECT_EQ(Wavelet_EncodeInit(&img, &p, &st), kBadStateMagic);
    st.magic = kStateMagic;
    EXPECT_EQ(Wavelet_EncodeInit(&img, &p, &st), kBadGeometry);
    Layer l = constantLayer(4, 4, kWaveletGrey, 1);
    img = l.image();
    // One above the largest 8-bit sample value.
    img.maxValue = 256;
    EXPECT_EQ(Wavelet_EncodeInit(&img, &p, &st), kBadSampleType);
    img.maxValue = 255;
    p.codingType = kWaveletCodingPlain3;
    EXPECT_EQ(Wavelet_EncodeInit(&img, &p, &st), kBadCodingType);
    p.codingType = 3;
    EXPECT_EQ(Wavelet_EncodeInit(&img, &p, &st), kBadCodingType);
    // Decoding before the header was opened.
    ASSERT_EQ(Wavelet_DecodeReset(&st), kOk);
    // Reset tells the caller how large region 0 has to be. The caller attaches it before opening,
    // and 512 bytes are more than enough.
    EXPECT_EQ(st.regionSize[0], 356);
    std::vector<uint8_t> header(512);
    st.region[0] = header.data();
    WaveletDecodeParams dp;
    // The sizes come from the stream header, which has not been read yet, so there is no geometry
    // to set up.
    EXPECT_EQ(Wavelet_DecodeInit(&img, &dp, &st), kBadGeometry);
    WaveletStreamInfo info;
    // No input was set in dp, so the header ends before its first chunk.
    EXPECT_EQ(Wavelet_DecodeOpen(&info, &dp, &st), kHeaderTruncated);
}

} // namespace
