#include "imaging/core/stream/StreamWriter.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/memory/SharedHandles.h"
#include "imaging/core/tests/CoreTestSupport.h"
#include "imaging/core/tests/TiffCheck.h"
#include "platform/bytes/LittleEndian.h"
#include "testsupport/TempDir.h"

#include <cstring>
#include <random>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;
using tvx::test::TempDir;

namespace {

constexpr int kWidth = 203; // not a multiple of 8
constexpr int kHeight = 100;
constexpr int kRowBytes = (kWidth + 7) / 8;

// Page rows with text-like structure: runs of black on white.
std::vector<std::vector<uint8_t>> pageRows(int height = kHeight, uint32_t seed = 3) {
    std::mt19937 rng(seed);
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(kRowBytes, 0);
        for (int x = 0; x < kWidth;) {
            const int run = 1 + static_cast<int>(rng() % 9);
            const bool black = rng() % 3 == 0;
            for (int k = 0; k < run && x < kWidth; ++k, ++x) {
                if (black) {
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<uint8_t> joined(const std::vector<std::vector<uint8_t>>& rows) {
    std::vector<uint8_t> all;
    for (const auto& r : rows) {
        all.insert(all.end(), r.begin(), r.end());
    }
    return all;
}

class StreamWriterTest : public SlotTest {
  protected:
    TempDir dir;
    std::string file(const char* name) const { return (dir / name).string(); }
    static void feed(int16_t slot, const std::vector<uint8_t>& data, std::size_t piece) {
        for (std::size_t at = 0; at < data.size(); at += piece) {
            const auto n = static_cast<int32_t>(std::min(piece, data.size() - at));
            ASSERT_EQ(KVAppendImageData(slot, n, data.data() + at), 1) << at;
        }
    }
    static uint16_t compressionOf(const std::string& path) {
        TiffPtr t = openTiff(path);
        uint16_t c = 0;
        TIFFGetField(t.get(), TIFFTAG_COMPRESSION, &c);
        return c;
    }
};

TEST_F(StreamWriterTest, RowsCodedToGroupFourAsTheyArrive) {
    const auto rows = pageRows();
    const std::string path = file("00000001.TIF");
    const int16_t slot = KVCreateImage(nullptr, kWidth, kHeight, 200, 200, path.c_str(), 260);
    ASSERT_GT(slot, 0);
    feed(slot, joined(rows), 7 * kRowBytes + 3); // pieces that split rows
    EXPECT_EQ(usedSlot(slot)->RowsAppended, kHeight);
    ASSERT_EQ(KVEndAppendImageData(slot), 1);
    EXPECT_EQ(compressionOf(path), 4);
    EXPECT_EQ(bilevelRows(path, 0), rows);
    std::string why;
    EXPECT_TRUE(outsideToolsAccept(path, 1, &why)) << why;
}

TEST_F(StreamWriterTest, UncompressedRowsKeepTheFirstRowAndAShortPageIsCut) {
    const auto rows = pageRows();
    const std::string path = file("00000002.TIF");
    const int16_t slot = KVCreateImage(nullptr, kWidth, kHeight, 200, 200, path.c_str(), 1);
    ASSERT_GT(slot, 0);
    std::vector<uint8_t> first80 =
        joined(std::vector<std::vector<uint8_t>>(rows.begin(), rows.begin() + 80));
    feed(slot, first80, 40000); // one piece, taken in two halves
    ASSERT_EQ(KVEndAppendImageData(slot), 1);
    EXPECT_EQ(compressionOf(path), 1);
    const auto back = bilevelRows(path, 0);
    ASSERT_EQ(back.size(), 80u);
    EXPECT_EQ(back.front(), rows.front()); // the first row is not lost
    EXPECT_EQ(back, std::vector<std::vector<uint8_t>>(rows.begin(), rows.begin() + 80));
    EXPECT_EQ(usedSlot(slot)->Height, 80);
}

TEST_F(StreamWriterTest, GroupFourCodePassesThroughAndIsShownInTheSlot) {
    const auto rows = pageRows(kHeight, 9);
    const std::vector<uint8_t> all = joined(rows);
    const std::vector<uint8_t> code = tvx::g4::encodePage(all.data(), kRowBytes, kWidth, kHeight);
    const std::string path = file("00000003.TIF");
    const int16_t slot = KVCreateImage(nullptr, kWidth, kHeight, 200, 200, path.c_str(), 4);
    ASSERT_GT(slot, 0);
    feed(slot, code, 500); // the last rows wait for the end signal
    ASSERT_EQ(KVEndAppendImageData(slot), 1);
    for (int y = 0; y < kHeight; ++y) {
        ASSERT_EQ(std::memcmp(slotRowFromTop(*usedSlot(slot), y),
                              rows[static_cast<std::size_t>(y)].data(), kRowBytes),
                  0)
            << y;
    }
    EXPECT_EQ(bilevelRows(path, 0), rows);
    TiffPtr t = openTiff(path);
    std::vector<uint8_t> strip(code.size() + 16);
    const auto n = TIFFReadRawStrip(t.get(), 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    ASSERT_EQ(n, static_cast<tmsize_t>(code.size()));
    strip.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(strip, code); // the code bytes unchanged
}

TEST_F(StreamWriterTest, DataAfterTheLastRowAndRefusals) {
    const auto rows = pageRows(10);
    const std::string path = file("00000004.TIF");
    const int16_t raw = KVCreateImage(nullptr, kWidth, 10, 200, 200, path.c_str(), 1);
    feed(raw, joined(rows), 1000);
    const uint32_t bytes = usedSlot(raw)->FileBytes;
    EXPECT_EQ(KVAppendImageData(raw, 5, "extra"), 1); // ignored
    EXPECT_EQ(usedSlot(raw)->FileBytes, bytes);
    EXPECT_EQ(KVAppendImageData(raw, 0, nullptr), 1);

    const int16_t coded =
        KVCreateImage(nullptr, kWidth, 10, 200, 200, file("00000005.TIF").c_str(), 260);
    feed(coded, joined(rows), 1000);
    const uint32_t before = usedSlot(coded)->FileBytes;
    EXPECT_EQ(KVAppendImageData(coded, 5, "extra"), 1); // the code is ended
    EXPECT_GT(usedSlot(coded)->FileBytes, before);

    EXPECT_EQ(KVAppendImageData(0, 5, "x"), rc::BadSlot);
    EXPECT_EQ(KVEndAppendImageData(31), rc::BadSlot);
    const int16_t memory = KVCreateImage(nullptr, kWidth, 10, 200, 200, nullptr, 1);
    usedSlot(memory)->DisplaySlot = 0;
    EXPECT_EQ(KVAppendImageData(memory, 5, "x"), rc::BadRecord);
}

TEST_F(StreamWriterTest, StreamHeaderHandsOverAPageByRegisteredHandle) {
    // A 1-bit bitmap of the page, bottom-up, 0 = black (the invert flag).
    const auto rows = pageRows();
    const uint32_t stride = (kWidth + 31) / 32 * 4;
    GlobalHandle dib = globalAlloc(48 + stride * kHeight);
    uint8_t* d = globalLock(dib);
    tvx::le::put32(d, 40);
    tvx::le::put32(d + 4, kWidth);
    tvx::le::put32(d + 8, kHeight);
    tvx::le::put16(d + 12, 1);
    tvx::le::put16(d + 14, 1);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = d + 48 + stride * static_cast<uint32_t>(kHeight - 1 - y);
        for (int i = 0; i < kRowBytes; ++i) {
            row[i] = static_cast<uint8_t>(
                ~rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(i)]);
        }
    }
    const uint32_t handle = registerBlock(dib);
    std::vector<uint8_t> header = {0x00, 0x01, 0xFF, 0xFE, 'Q',  'H',  'D',  'R',
                                   0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    header.resize(32, 0);
    header[16] = 32;
    header[20] = 4;
    tvx::le::put16(header.data() + 22, static_cast<uint16_t>(stride));
    header[24] = 1; // rows arrive with 1 = white
    tvx::le::put32(header.data() + 26, handle);

    const std::string path = file("00000006.TIF");
    const int16_t slot = KVCreateImage(nullptr, kWidth, kHeight, 200, 200, path.c_str(), 260);
    ASSERT_EQ(KVAppendImageData(slot, 32, header.data()), 1);
    EXPECT_EQ(usedSlot(slot)->RowsAppended, kHeight);
    EXPECT_EQ(registeredBlock(handle), nullptr); // taken over and freed
    ASSERT_EQ(KVEndAppendImageData(slot), 1);
    EXPECT_EQ(bilevelRows(path, 0), rows);

    // A number that is no handle of ours hands over nothing.
    tvx::le::put32(header.data() + 26, 0x12345678);
    const int16_t other =
        KVCreateImage(nullptr, kWidth, kHeight, 200, 200, file("00000007.TIF").c_str(), 260);
    EXPECT_EQ(KVAppendImageData(other, 32, header.data()), 1);
    EXPECT_EQ(usedSlot(other)->RowsAppended, 0);
}

TEST_F(StreamWriterTest, ColourRowsOfSamplePlanes) {
    const int w = 16;
    const int h = 4;
    const std::string path = file("00000008.TIF");
    const int16_t slot = KVCreateImage_Ext(nullptr, w, h, 200, 200, path.c_str(), 1, 8, 3);
    ASSERT_GT(slot, 0);
    std::vector<uint8_t> data;
    for (int y = 0; y < h; ++y) {
        for (int plane = 0; plane < 3; ++plane) {
            for (int x = 0; x < w; ++x) {
                data.push_back(static_cast<uint8_t>(plane == 0   ? 200
                                                    : plane == 1 ? 100
                                                                 : x * 10 + y));
            }
        }
    }
    feed(slot, data, 50);
    EXPECT_EQ(usedSlot(slot)->RowsAppended, h);
    const uint8_t* px = colourPixel(slot, 3, 2);
    EXPECT_EQ(px[0], 32); // blue from the third plane
    EXPECT_EQ(px[1], 100);
    EXPECT_EQ(px[2], 200);
    ASSERT_EQ(KVEndAppendImageData(slot), 1);
    TiffPtr t = openTiff(path);
    ASSERT_TRUE(t);
    std::vector<uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(t.get())));
    ASSERT_GE(TIFFReadScanline(t.get(), line.data(), 2), 0);
    EXPECT_EQ(line[9], 200);
    EXPECT_EQ(line[10], 100);
    EXPECT_EQ(line[11], 32);
}

} // namespace
