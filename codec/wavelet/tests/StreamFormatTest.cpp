// Byte layout of the stream: the chunk header, the word escapes, and what a
// strip looks like.
#include "WaveletTestSupport.h"
#include "codec/wavelet/BitStream.h"
#include "codec/wavelet/StreamHeader.h"

#include <gtest/gtest.h>

using namespace tvx::wavelet;
using namespace tvx::wavelet::test;

namespace {

// Takes ints so that chunk letters and byte values can stand in one list.
std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list) {
        v.push_back(static_cast<uint8_t>(b));
    }
    return v;
}

// Drops its bytes. It merely fills the flush field where open() is given an invalid mode.
int flushDrop(void*, const uint8_t*, int64_t) {
    return 0;
}

// The result points into the vector, which must outlive the stream and must not be resized while
// it is in use.
StreamOpen writing(std::vector<uint8_t>& buffer) {
    StreamOpen how;
    how.buffer = buffer.data();
    how.capacity = static_cast<int64_t>(buffer.size());
    how.mode = StreamMode::Write;
    return how;
}

// Here valid is the number of bytes that hold stream data, while capacity is the whole buffer. The
// mode keeps its default.
StreamOpen reading(std::vector<uint8_t>& buffer, int64_t valid) {
    StreamOpen how;
    how.buffer = buffer.data();
    how.capacity = static_cast<int64_t>(buffer.size());
    how.valid = valid;
    return how;
}

TEST(StreamFormat, ConstantLayerAsTheLayerWritersMakeIt) {
    // Flush callback, no seek: no QU and no ST; MV 255; no DP for 0, 0.
    const Layer layer = constantLayer(5, 3, kWaveletGrey, 128);
    EncodeSettings s;
    s.levels = 3;
    s.bufferSize = 64;
    const Encoded e = encode(layer, s);
    ASSERT_EQ(e.code, kOk);
    // The level shift turns the constant 128 into 0, so all coefficients vanish and the strip is
    // one zero word plus the end word. The whole stream is 44 + 8 = 52 bytes.
    const std::vector<uint8_t> expected = bytes(
        {'W', 'V', 2, 0,                                              //
         'G', 'E', 0, 14, 0,    0,    0,    5,   0, 0,  0,   3, 1, 0, // 5 x 3, grey, whole layer
         'C', 'B', 0, 13, 0,    16,   0,    16,  3, 32, 255, 0, 1,    // padded 16, one strip of 16
         'M', 'V', 0, 8,  0,    0,    0,    255,                      //
         'D', 'T', 0, 5,  0,                                          // data starts at 44
         0,   0,   0, 0,  0xFF, 0xFF, 0xFF, 0xFF});                   // k = 0, end word
    EXPECT_EQ(e.stream, expected);
    EXPECT_EQ(e.bytesWritten, static_cast<int64_t>(expected.size()));
    EXPECT_EQ(e.quality, 60);
    const Decoded d = decode(e.stream, kWaveletGrey);
    ASSERT_EQ(d.code, kOk);
    EXPECT_EQ(d.layer.pixels, layer.pixels);
    // What the reader reports for chunks that are absent. 0x480000 is 72 in 16.16 fixed point, so
    // a missing DP reads as 72 dpi.
    EXPECT_EQ(d.info.quality, 1024);  // no QU
    EXPECT_EQ(d.info.totalLength, 0); // no ST
    EXPECT_EQ(d.info.resolutionX, 0x480000);
    EXPECT_EQ(d.info.maxValue, 255);
    EXPECT_EQ(d.info.levels, 3);
}

TEST(StreamFormat, WriterWithoutFlushKeepsStripTableAndLowestQuality) {
    const Layer layer = smoothLayer(40, 50, kWaveletThreeByte, 3);
    // The lengths and the lowest quality are known only when coding ends, yet they belong in the
    // header. A writer that still holds the header in its buffer can fill them in, and so can one
    // that can seek back to it.
    for (bool seekable : {false, true}) {
        EncodeSettings s;
        s.levels = 3;
        s.stripMode = true;
        s.qualityFloor = 43;
        if (seekable) {
            s.bufferSize = 100; // flushes many times, then seeks back for the header
            s.seekable = true;
        }
        const Encoded e = encode(layer, s);
        ASSERT_EQ(e.code, kOk);
        const Decoded d = decode(e.stream, kWaveletThreeByte);
        ASSERT_EQ(d.code, kOk);
        // The total covers the header as well as all strips, hence the comparison with the full
        // stream size.
        EXPECT_EQ(d.info.totalLength, static_cast<int64_t>(e.stream.size()));
        EXPECT_EQ(d.info.quality, 43);
        EXPECT_EQ(e.quality, 43);
        EXPECT_EQ(d.info.flags, kWaveletStripMode);
    }
}

TEST(StreamFormat, HeaderChunksRoundTripAndAlignTheData) {
    // Padding of DT: the data always starts on a 4-byte boundary; a private
    // piece of 1 or 2 bytes moves the header end through the residues.
    bool sawNoPadding = false;
    bool sawThree = false;
    // Four consecutive sizes give header ends in all four residues modulo 4, so paddings of 0 and
    // 3 bytes must each turn up once.
    for (int privateBytes = 1; privateBytes <= 4; ++privateBytes) {
        std::vector<uint8_t> buffer(512);
        BitStream s;
        ASSERT_EQ(s.open(writing(buffer)), kOk);
        HeaderFields f;
        // 40000 is a multiple of 8 and stays as it is. Height 9 pads to 16, which gives two strips
        // of 8 lines and so two entries in the length table.
        f.geometry = planGeometry(40000, 9, 3, 3, true);
        f.codingType = 4;
        const WaveletRegion regions[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
        f.regions = regions;
        f.regionCount = 2;
        f.regionShift = 2;
        f.quality = 17;
        const uint32_t lengths[2] = {100, 200};
        f.stripLengths = lengths;
        f.resolutionX = 0x480000;
        f.resolutionY = 0;
        f.protectionLevel = 30;
        f.protectionCheck = 0xBEEF;
        f.maxValue = 255;
        const std::vector<uint8_t> priv(static_cast<size_t>(privateBytes), 0x5A);
        f.privateData = priv.data();
        f.privateLength = privateBytes;
        ASSERT_EQ(writeHeader(s, f), kOk);
        const int64_t length = s.position();
        // The position after the header is where the first data word goes.
        EXPECT_EQ(length % 4, 0);

        BitStream r;
        ASSERT_EQ(r.open(reading(buffer, length)), kOk);
        ParsedHeader h;
        std::vector<uint8_t> got(8);
        uint32_t table[2] = {};
        WaveletRegion regionsOut[255];
        // The tables carry room for two strip lengths and eight private bytes but no count for the
        // regions, so that array is given 255 entries.
        HeaderTables t{table, 2, regionsOut, got.data(), 8};
        ASSERT_EQ(parseHeader(r, h, t), kOk);
        EXPECT_EQ(h.dataOffset, length);
        EXPECT_EQ(h.paddedWidth, 40000u); // 17-byte CB with 32-bit sizes
        EXPECT_EQ(h.stripHeight, 8u);
        EXPECT_EQ(h.stripCount, 2);
        EXPECT_EQ(h.quality, 17);
        EXPECT_EQ(table[1], 200u);
        // 100 + 200, the sum of the table.
        EXPECT_EQ(h.stripLengthSum, 300);
        EXPECT_EQ(h.regionCount, 2);
        EXPECT_EQ(regionsOut[1].height, 8);
        EXPECT_EQ(h.resolutionX, 0x480000); // written: only one of the two is 72 dpi
        EXPECT_EQ(h.resolutionY, 0);
        EXPECT_EQ(h.protectionLevel, 30);
        EXPECT_EQ(h.protectionCheck, 0xBEEF);
        EXPECT_TRUE(h.privateCopied);
        EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + privateBytes), priv);

        // Find DT and its padding.
        size_t dt = 0;
        // The loop runs on after a match and keeps the last one, as DT closes the header.
        for (size_t i = 0; i + 1 < static_cast<size_t>(length); ++i) {
            if (buffer[i] == 'D' && buffer[i + 1] == 'T' && buffer[i + 2] == 0) {
                dt = i;
            }
        }
        // Name and length field take 4 of the counted bytes; the remainder is padding.
        const int pad = buffer[dt + 3] - 4;
        sawNoPadding |= pad == 0;
        sawThree |= pad == 3;
    }
    EXPECT_TRUE(sawNoPadding);
    EXPECT_TRUE(sawThree);
}

TEST(StreamFormat, ResolutionChunkOnlyForAResolutionOtherThanNoneOr72) {
    const Layer layer = constantLayer(8, 8, kWaveletGrey, 100);
    struct Res {
        int32_t x, y;
        bool written;
    };
    // Zero for both and 72 for both are left out. The mixed pair must be written, since neither
    // rule covers it.
    for (const Res r : {Res{0, 0, false}, Res{0x480000, 0x480000, false}, Res{0x480000, 0, true},
                        Res{50, 50, true}}) {
        EncodeSettings s;
        s.levels = 3;
        s.bufferSize = 64;
        s.resolutionX = r.x;
        s.resolutionY = r.y;
        const Encoded e = encode(layer, s);
        ASSERT_EQ(e.code, kOk);
        // Forty bytes stay inside the header, which ends at 44 even without a DP chunk.
        const std::string text(e.stream.begin(), e.stream.begin() + 40);
        EXPECT_EQ(text.find("DP") != std::string::npos, r.written) << r.x << " " << r.y;
        const Decoded d = decode(e.stream, kWaveletGrey);
        // An unwritten 0 does not come back as 0 but as the default of 72 dpi.
        EXPECT_EQ(d.info.resolutionX, r.written ? r.x : 0x480000);
    }
}

// A data word whose upper three bytes are all 0xFF could be taken for a control word, so
// 0xFFFFFF00 is put in front of it as a marker. The two such words here take eight bytes each, the
// ordinary word four and the end word four, 24 in all.
TEST(BitStream, EscapesWordsThatLookLikeControlWords) {
    std::vector<uint8_t> buffer(64);
    BitStream w;
    ASSERT_EQ(w.open(writing(buffer)), kOk);
    w.putDataWord(0xFFFFFF00u);
    w.putDataWord(0xFFFFFFFFu);
    w.putDataWord(0x12345678u);
    w.endStrip();
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + w.position()),
              bytes({0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00,
                     0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFF}));

    BitStream r;
    ASSERT_EQ(r.open(reading(buffer, w.position())), kOk);
    EXPECT_EQ(r.getDataWord(), 0xFFFFFF00u);
    // Behind a marker 0xFFFFFFFF is plain data, so it must not count as the end of the strip.
    EXPECT_EQ(r.getDataWord(), 0xFFFFFFFFu);
    EXPECT_FALSE(r.endSeen());
    EXPECT_EQ(r.getDataWord(), 0x12345678u);
    // Reading at the end word gives zeros and raises endSeen().
    EXPECT_EQ(r.getDataWord(), 0u);
    EXPECT_TRUE(r.endSeen());
}

TEST(BitStream, BudgetEndingAtAnEscapedWordLeavesAFillWordAndTheEndWord) {
    std::vector<uint8_t> buffer(64);
    BitStream w;
    ASSERT_EQ(w.open(writing(buffer)), kOk);
    w.beginStrip();
    // The escaped word needs 8 bytes, twice this budget, so it cannot be kept. A marker left alone
    // would make the reader take the end word for data; the fill word 0xFFFFFFFE stands in its
    // place.
    w.setStripBudget(4);
    w.putDataWord(0xFFFFFF42u);
    w.putDataWord(0x01020304u); // past the budget: stops the stream
    EXPECT_TRUE(w.stopped());
    // The strip length counts the end word too, which is why it exceeds the budget of 4.
    EXPECT_EQ(w.endStrip(), 8);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + w.position()),
              bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF}));
    BitStream r;
    ASSERT_EQ(r.open(reading(buffer, 8)), kOk);
    // The reader passes over the fill word without delivering bits from it and arrives at the end
    // word. That is a normal end, so stopped() stays false.
    EXPECT_EQ(r.getBit(), 0u);
    EXPECT_TRUE(r.endSeen());
    EXPECT_FALSE(r.stopped());
}

TEST(BitStream, BitsGoMostSignificantFirstAndPadWithZeros) {
    std::vector<uint8_t> buffer(16);
    BitStream w;
    const StreamOpen how = writing(buffer);
    ASSERT_EQ(w.open(how), kOk);
    for (uint32_t b : {1u, 0u, 1u, 1u}) {
        w.putBit(b);
    }
    // The bits 1011 fill the top of the word, giving 0xB0 in the first byte, and 28 zero bits
    // complete it.
    w.padToWord();
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 4), bytes({0xB0, 0, 0, 0}));
    EXPECT_EQ(w.seek(-4), kOk); // back inside the buffer
    w.putBit(1);
    // The single bit just put has not been written out as a word yet, so moving away now would
    // misplace it.
    EXPECT_EQ(w.seek(-4), kSeekWithBits);

    // Each try starts again from the good settings and changes one field to an invalid value.
    StreamOpen bad = how;
    bad.buffer = nullptr;
    EXPECT_EQ(w.open(bad), kBufferMissing);
    bad = how;
    bad.capacity = 0;
    EXPECT_EQ(w.open(bad), kBadCapacity);
    bad = how;
    bad.base = -1;
    EXPECT_EQ(w.open(bad), kBadBase);
    bad = how;
    bad.flush = flushDrop;
    bad.mode = static_cast<StreamMode>(3);
    EXPECT_EQ(w.open(bad), kBadMode);
}

} // namespace
