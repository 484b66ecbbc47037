/*
 * Streams generated pages through KVCreateImage, KVAppendImageData and KVEndAppendImageData and
 * checks the outcome from two sides: the rows held in the slot and the page file read back from
 * disk. A test creates a slot for an image type, then hands over plain rows, ready Group 4 code or
 * a 32-byte header naming a registered memory block, and ends the page before it opens the file.
 * Several piece sizes cut rows in the middle. The expected pixels come from generators with fixed
 * seeds and formulas, so a failing run can be repeated byte for byte.
 */
#include "imaging/core/stream/StreamWriter.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/memory/SharedHandles.h"
#include "imaging/core/tests/CoreTestSupport.h"
#include "imaging/core/tests/TiffCheck.h"
#include "platform/bytes/LittleEndian.h"
#include "testsupport/TempDir.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;
using tvx::test::TempDir;

namespace {

constexpr int kWidth = 203; // not a multiple of 8
constexpr int kHeight = 100;
// 203 pixels take 26 bytes: 25 full ones and a last byte with 3 pixels and 5 padding bits. The
// generator leaves the padding at 0, and comparisons of whole rows therefore also demand zero
// padding from the writer.
constexpr int kRowBytes = (kWidth + 7) / 8;

// Page rows with text-like structure: runs of black on white.
std::vector<std::vector<uint8_t>> pageRows(int height = kHeight, uint32_t seed = 3) {
    // The raw output of mt19937 is fixed by the C++ standard, so a seed gives the same page with
    // any library; a distribution object would not promise that.
    std::mt19937 rng(seed);
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(kRowBytes, 0);
        for (int x = 0; x < kWidth;) {
            // Runs are 1 to 9 pixels long and about one in three is black. Two neighbouring runs
            // may get the same colour and merge into a longer one.
            const int run = 1 + static_cast<int>(rng() % 9);
            const bool black = rng() % 3 == 0;
            // This loop also moves x on, since the outer loop has no step of its own; the second
            // condition clips the last run at the page edge.
            for (int k = 0; k < run && x < kWidth; ++k, ++x) {
                if (black) {
                    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
                    row[static_cast<std::size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// Rows follow each other top first with no alignment bytes between them, so row y starts at y *
// kRowBytes, the layout in which the tests append bilevel pages.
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
    // Appends data in pieces of the given size, which must be above 0 or the loop would not
    // advance. An ASSERT leaves only this helper, not the calling test, so after a refused piece
    // the test still runs on to its own checks.
    static void feed(int16_t slot, const std::vector<uint8_t>& data, std::size_t piece) {
        for (std::size_t at = 0; at < data.size(); at += piece) {
            // The last piece is whatever remains: 2600 bytes in pieces of 185 make 14 full calls
            // and one of 10 bytes.
            const auto n = static_cast<int32_t>(std::min(piece, data.size() - at));
            ASSERT_EQ(KVAppendImageData(slot, n, data.data() + at), 1) << at;
        }
    }
    static uint16_t compressionOf(const std::string& path) {
        TiffPtr t = openTiff(path);
        // Stays 0, which is no TIFF compression scheme, if the tag can't be read. The type must be
        // exactly 16 bits wide because TIFFGetField writes through an untyped variable argument.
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
    // 7 * 26 + 3 = 185 bytes: the first call ends 3 bytes into row 7, the second 6 bytes into row
    // 14, so the writer has to carry a growing part row from call to call.
    feed(slot, joined(rows), 7 * kRowBytes + 3); // pieces that split rows
    // Checked before the page is ended: all 100 rows must be counted by the append calls alone.
    EXPECT_EQ(usedSlot(slot)->RowsAppended, kHeight);
    ASSERT_EQ(KVEndAppendImageData(slot), 1);
    EXPECT_EQ(compressionOf(path), 4);
    EXPECT_EQ(bilevelRows(path, 0), rows);
    std::string why;
    EXPECT_TRUE(outsideToolsAccept(path, 1, &why)) << why;
}

// The slot is created for 100 rows but gets only 80. Ending the page has to bring both the file
// and the slot's Height down to the rows that really came.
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

// With type 4 the client delivers Group 4 code instead of pixels. The writer has two duties then:
// store the code untouched in the file and decode it into the slot.
TEST_F(StreamWriterTest, GroupFourCodePassesThroughAndIsShownInTheSlot) {
    const auto rows = pageRows(kHeight, 9);
    const std::vector<uint8_t> all = joined(rows);
    const std::vector<uint8_t> code = tvx::g4::encodePage(all.data(), kRowBytes, kWidth, kHeight);
    const std::string path = file("00000003.TIF");
    const int16_t slot = KVCreateImage(nullptr, kWidth, kHeight, 200, 200, path.c_str(), 4);
    ASSERT_GT(slot, 0);
    feed(slot, code, 500); // the last rows wait for the end signal
    ASSERT_EQ(KVEndAppendImageData(slot), 1);
    // The slot is compared only after the end call, because rows still waiting for that signal
    // would be missing before it.
    for (int y = 0; y < kHeight; ++y) {
        ASSERT_EQ(std::memcmp(slotRowFromTop(*usedSlot(slot), y),
                              rows[static_cast<std::size_t>(y)].data(), kRowBytes),
                  0)
            << y;
    }
    EXPECT_EQ(bilevelRows(path, 0), rows);
    TiffPtr t = openTiff(path);
    // The 16 spare bytes matter: libtiff reads no more than the buffer holds, so a buffer of
    // exactly the code's size would hide extra bytes at the end of the strip.
    std::vector<uint8_t> strip(code.size() + 16);
    // Reads the strip without decoding it, which lets the test compare code bytes rather than just
    // the pixels they stand for.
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
    // Taken once all 10 rows are in, so that a later change can only come from the surplus call.
    const uint32_t bytes = usedSlot(raw)->FileBytes;
    EXPECT_EQ(KVAppendImageData(raw, 5, "extra"), 1); // ignored
    EXPECT_EQ(usedSlot(raw)->FileBytes, bytes);
    EXPECT_EQ(KVAppendImageData(raw, 0, nullptr), 1);

    const int16_t coded =
        KVCreateImage(nullptr, kWidth, 10, 200, 200, file("00000005.TIF").c_str(), 260);
    feed(coded, joined(rows), 1000);
    // Unlike the uncompressed page, a coded one still grows on the first surplus data, since that
    // call makes the writer put the end of the code into the file.
    const uint32_t before = usedSlot(coded)->FileBytes;
    EXPECT_EQ(KVAppendImageData(coded, 5, "extra"), 1); // the code is ended
    EXPECT_GT(usedSlot(coded)->FileBytes, before);

    EXPECT_EQ(KVAppendImageData(0, 5, "x"), rc::BadSlot);
    EXPECT_EQ(KVEndAppendImageData(31), rc::BadSlot);
    const int16_t memory = KVCreateImage(nullptr, kWidth, 10, 200, 200, nullptr, 1);
    // The slot itself remains in use; with its DisplaySlot cleared the append call must answer
    // BadRecord, not BadSlot.
    usedSlot(memory)->DisplaySlot = 0;
    EXPECT_EQ(KVAppendImageData(memory, 5, "x"), rc::BadRecord);
}

TEST_F(StreamWriterTest, StreamHeaderHandsOverAPageByRegisteredHandle) {
    // A 1-bit bitmap of the page, bottom-up, 0 = black (the invert flag).
    const auto rows = pageRows();
    // Bitmap rows are padded to 4 bytes: 203 pixels give 234 / 32 = 7 words, or 28 bytes, of which
    // 26 hold pixels.
    const uint32_t stride = (kWidth + 31) / 32 * 4;
    // Pixels start at byte 48, after the 40-byte header and two colour table entries of 4 bytes.
    GlobalHandle dib = globalAlloc(48 + stride * kHeight);
    uint8_t* d = globalLock(dib);
    tvx::le::put32(d, 40);
    tvx::le::put32(d + 4, kWidth);
    tvx::le::put32(d + 8, kHeight);
    tvx::le::put16(d + 12, 1);
    tvx::le::put16(d + 14, 1);
    for (int y = 0; y < kHeight; ++y) {
        // The bitmap is stored bottom-up, so page row 0 goes to stored row 99 and page row 99
        // comes first.
        uint8_t* row = d + 48 + stride * static_cast<uint32_t>(kHeight - 1 - y);
        for (int i = 0; i < kRowBytes; ++i) {
            // The complement also turns the 5 padding bits to 1. Inverting the rows again on
            // arrival clears them, and the final comparison with rows depends on that.
            row[i] = static_cast<uint8_t>(
                ~rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(i)]);
        }
    }
    // Registering gives a 32-bit number in place of a pointer, which is what fits into the four
    // bytes of the header.
    const uint32_t handle = registerBlock(dib);
    std::vector<uint8_t> header = {0x00, 0x01, 0xFF, 0xFE, 'Q',  'H',  'D',  'R',
                                   0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    header.resize(32, 0);
    header[16] = 32;
    header[20] = 4;
    tvx::le::put16(header.data() + 22, static_cast<uint16_t>(stride));
    header[24] = 1; // rows arrive with 1 = white
    // The handle sits at offset 26, which isn't a multiple of 4, so it is written byte by byte
    // instead of through a uint32_t pointer.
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
    // An unknown handle is not an error to the caller: the call returns 1, and only the row count
    // of 0 shows that nothing was taken.
    EXPECT_EQ(KVAppendImageData(other, 32, header.data()), 1);
    EXPECT_EQ(usedSlot(other)->RowsAppended, 0);
}

// A colour row arrives as three planes of w bytes, red, green, blue, while the slot keeps blue,
// green, red per pixel and the file red, green, blue.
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
                // Only the third plane varies, and x and y weigh differently in it: pixel (3, 2)
                // gives 32 but (2, 3) gives 23, so swapped axes would be noticed. The largest
                // value, 153, fits a byte.
                data.push_back(static_cast<uint8_t>(plane == 0   ? 200
                                                    : plane == 1 ? 100
                                                                 : x * 10 + y));
            }
        }
    }
    // A row is 48 bytes, so pieces of 50 drift against the row borders: the first call carries row
    // 0 and 2 bytes of row 1.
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
    // Pixel 3 of the file row starts at byte 9; it is the same pixel as the one checked in the
    // slot, in the opposite channel order.
    EXPECT_EQ(line[9], 200);
    EXPECT_EQ(line[10], 100);
    EXPECT_EQ(line[11], 32);
}

} // namespace

namespace {

// The planar rows a scanner hands over for a colour page (red, green and
// blue planes of each row) and the slot that holds the same pixels.
struct ColourScan {
    int width = 0;
    int height = 0;
    // Holds 3 * width * height bytes; row y starts at 3 * width * y with its red plane.
    std::vector<uint8_t> planar;
    int16_t slot = 0; // memory-only, blue, green, red
};

ColourScan colourScan(int width, int height) {
    // The slot is filled directly through slotRowFromTop below, so it gives a copy of the page
    // that never passed through the stream writer.
    ColourScan c{width, height, {}, makeColour(width, height, 200, 200)};
    const ImageSlot& s = *usedSlot(c.slot);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = slotRowFromTop(s, y);
        std::vector<uint8_t> planes(3u * static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x) {
            // Paper, a dark text band and a smooth picture area.
            uint8_t r = 245, g = 240, b = 230;
            // Rows 21 to 59 are cut into cells 5 pixels wide, two of every three dark. Pixel (7,
            // 30) gives 1 + 3 = 4, remainder 1, so it is dark; LayeredPageIsCodedAsItsRowsArrive
            // samples it.
            if (y > 20 && y < 60 && (x / 5 + y / 8) % 3 != 0) {
                r = 20, g = 25, b = 90;
            } else if (x > width / 2 && y > height / 2) {
                // Values wrap at 256, so on a 400-pixel page x = 300 gives red 44. The band is
                // tested first and wins where the two areas overlap, as on the 120 x 80 page.
                r = static_cast<uint8_t>(x), g = static_cast<uint8_t>(y * 2),
                b = static_cast<uint8_t>(x + y);
            }
            planes[static_cast<std::size_t>(x)] = r;
            planes[static_cast<std::size_t>(width + x)] = g;
            planes[static_cast<std::size_t>(2 * width + x)] = b;
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
        c.planar.insert(c.planar.end(), planes.begin(), planes.end());
    }
    // No append call counted these rows, so the count is set by hand to the full height.
    usedSlot(c.slot)->RowsAppended = static_cast<uint16_t>(height);
    return c;
}

// Both slots must be in use, as they are dereferenced unchecked. Size and depth are compared first
// because the row length and row count of a are then applied to b.
bool sameSlotPixels(int16_t a, int16_t b) {
    const ImageSlot& sa = *usedSlot(a);
    const ImageSlot& sb = *usedSlot(b);
    if (sa.Width != sb.Width || sa.Height != sb.Height || sa.BitsPerPixel != sb.BitsPerPixel) {
        return false;
    }
    for (int y = 0; y < sa.Height; ++y) {
        if (std::memcmp(slotRowFromTop(sa, y), slotRowFromTop(sb, y), sa.PackedRowBytes) != 0) {
            return false;
        }
    }
    return true;
}

TEST_F(StreamWriterTest, LayeredPageIsCodedAsItsRowsArrive) {
    // The rows of a 400 x 200 colour scan, streamed into a layered page
    // file, load back as the same rows saved as a layered page do.
    const ColourScan scan = colourScan(400, 200);
    ASSERT_EQ(scan.planar.size(), 240000u);
    const std::string streamed = file("streamed.tif");
    const int16_t slot = KVCreateImage_Ext(nullptr, 400, 200, 200, 200, streamed.c_str(), 12, 8, 3);
    ASSERT_GT(slot, 0);
    // 30000 bytes are exactly 25 rows of 1200, so the page arrives in 8 equal calls.
    feed(slot, scan.planar, 30000);
    ASSERT_EQ(KVEndAppendImageData(slot), 1);
    EXPECT_GT(std::filesystem::file_size(streamed), 1000u);
    EXPECT_EQ(KVGetFileType(streamed.c_str()), 12);

    const std::string saved = file("saved.tif");
    ASSERT_EQ(KVSaveImage(nullptr, saved.c_str(), scan.slot, 12), 1);
    const int16_t fromStream = KVLoadImage(nullptr, streamed.c_str(), 1);
    const int16_t fromSave = KVLoadImage(nullptr, saved.c_str(), 1);
    ASSERT_GT(fromStream, 0);
    ASSERT_GT(fromSave, 0);
    // The streamed file is held against the saved one, not against the scan, so what layered
    // coding itself changes in the pixels doesn't count as a difference.
    EXPECT_TRUE(sameSlotPixels(fromStream, fromSave));
    // The text band stays dark, the paper light.
    EXPECT_LT(colourPixel(fromStream, 7, 30)[2], 100);
    EXPECT_GT(colourPixel(fromStream, 7, 100)[2], 200);
}

TEST_F(StreamWriterTest, BilevelLayeredPageKeepsEveryPixel) {
    const auto rows = pageRows(kHeight, 21);
    const std::string path = file("bilevel-layered.tif");
    const int16_t slot = KVCreateImage(nullptr, kWidth, kHeight, 200, 200, path.c_str(), 12);
    ASSERT_GT(slot, 0);
    // Pieces of 131 bytes end one byte further into a row each time. Unlike the colour page, this
    // one is compared with the source rows bit for bit.
    feed(slot, joined(rows), 5 * kRowBytes + 1);
    ASSERT_EQ(KVEndAppendImageData(slot), 1);
    const int16_t back = KVLoadImage(nullptr, path.c_str(), 1);
    ASSERT_GT(back, 0);
    // Must hold before the rows are compared: kRowBytes is the length of a row only at 1 bit per
    // pixel.
    ASSERT_EQ(usedSlot(back)->BitsPerPixel, 1);
    for (int y = 0; y < kHeight; ++y) {
        ASSERT_EQ(std::memcmp(slotRowFromTop(*usedSlot(back), y),
                              rows[static_cast<std::size_t>(y)].data(), kRowBytes),
                  0)
            << y;
    }
}

TEST_F(StreamWriterTest, LayeredPageThatCannotBeWrittenFailsWithACode) {
    // A second layered page ends the coding run of the first: the first
    // can no longer be written, and says so.
    const ColourScan scan = colourScan(120, 80);
    const int16_t first =
        KVCreateImage_Ext(nullptr, 120, 80, 200, 200, file("first.tif").c_str(), 12, 8, 3);
    ASSERT_GT(first, 0);
    // 14400 bytes, exactly 40 of the 80 rows, so the first page is caught between two rows with
    // half its data accepted.
    const std::size_t half = scan.planar.size() / 2;
    ASSERT_EQ(KVAppendImageData(first, static_cast<int32_t>(half), scan.planar.data()), 1);
    const int16_t second =
        KVCreateImage_Ext(nullptr, 120, 80, 200, 200, file("second.tif").c_str(), 12, 8, 3);
    ASSERT_GT(second, 0);
    EXPECT_EQ(KVAppendImageData(first, static_cast<int32_t>(half), scan.planar.data() + half),
              rc::NoThumbnail);
    EXPECT_LT(KVEndAppendImageData(first), 0);
    EXPECT_LT(KVLoadImage(nullptr, file("first.tif").c_str(), 1), 0);
    // The second page still ends as a page.
    feed(second, scan.planar, 9000);
    ASSERT_EQ(KVEndAppendImageData(second), 1);
    EXPECT_GT(KVLoadImage(nullptr, file("second.tif").c_str(), 1), 0);
}

// A stream header handing over a block by handle.
std::vector<uint8_t> streamHeader(int kind, uint32_t handle, uint16_t rowLength = 0,
                                  bool invert = false) {
    constexpr uint8_t kMark[16] = {0x00, 0x01, 0xFF, 0xFE, 'Q',  'H',  'D',  'R',
                                   0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    // Bytes not set below stay 0. With the default row length and no inversion only the mark, the
    // size, the kind and the handle differ from 0.
    std::vector<uint8_t> header(32, 0);
    std::copy(std::begin(kMark), std::end(kMark), header.begin());
    header[16] = 32;
    header[20] = static_cast<uint8_t>(kind);
    tvx::le::put16(header.data() + 22, rowLength);
    header[24] = invert ? 1 : 0;
    tvx::le::put32(header.data() + 26, handle);
    return header;
}

TEST_F(StreamWriterTest, GroupFourBlockOfKindFiveIsCutToTheSheet) {
    // A white sheet (pixels 300-459, rows 200-299) on the black backdrop of
    // an 800 x 600 scan. Paper starts in byte 37 (pixels 300-303 white) and
    // ends in byte 56 (byte 57 has no four white pixels from its low end);
    // its last row pair is 298/299. With a byte and 8 rows above and 7 rows
    // below kept: bytes 36-57, rows 192-305.
    const int w = 800;
    const int h = 600;
    const int rowBytes = w / 8;
    std::vector<uint8_t> page(static_cast<std::size_t>(rowBytes) * h, 0xFF);
    auto paper = [](int x, int y) { return x >= 300 && x < 460 && y >= 200 && y < 300; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (paper(x, y)) {
                // Black is 1 here, so the sheet is made by clearing bits in a page of 0xFF: byte
                // 37 becomes 0xF0 and byte 57 becomes 0x0F.
                page[static_cast<std::size_t>(y * rowBytes + x / 8)] &=
                    static_cast<uint8_t>(~(0x80 >> (x % 8)));
            }
        }
    }
    const std::vector<uint8_t> code = tvx::g4::encodePage(page.data(), rowBytes, w, h);
    // Kind 6 carries the same code and serves as the counter-check: it must come through at the
    // full 800 x 600.
    for (int kind : {5, 6}) {
        SCOPED_TRACE(kind);
        // The code starts 130 bytes into the block. Each round registers a new block, because a
        // handed-over block is taken from the caller.
        GlobalHandle block = globalAlloc(130 + code.size());
        std::memcpy(globalLock(block) + 130, code.data(), code.size());
        const uint32_t handle = registerBlock(block);
        const std::string path = file(kind == 5 ? "cut.tif" : "whole.tif");
        const int16_t slot = KVCreateImage(nullptr, w, h, 200, 200, path.c_str(), 260);
        ASSERT_GT(slot, 0);
        const auto header = streamHeader(kind, handle);
        ASSERT_EQ(KVAppendImageData(slot, 32, header.data()), 1);
        ASSERT_EQ(KVEndAppendImageData(slot), 1);
        const ImageSlot& s = *usedSlot(slot);
        const int left = kind == 5 ? 36 * 8 : 0;
        const int top = kind == 5 ? 192 : 0;
        // The slot was created 800 wide, so the cut has to shrink it: bytes 36 to 57 are 22 * 8 =
        // 176 pixels, rows 192 to 305 are 114.
        ASSERT_EQ(s.Width, kind == 5 ? 176 : w);
        ASSERT_EQ(s.Height, kind == 5 ? 114 : h);
        const auto fileRows = bilevelRows(path, 0);
        ASSERT_EQ(fileRows.size(), static_cast<std::size_t>(s.Height));
        for (int y = 0; y < s.Height; ++y) {
            for (int x = 0; x < s.Width; ++x) {
                // Moves slot coordinates back to the scan: with the cut, slot pixel (12, 8) is
                // scan pixel (300, 200), the sheet's first white one.
                const bool black = !paper(left + x, top + y);
                ASSERT_EQ(bilevelPixel(slot, x, y), black) << x << "," << y;
                ASSERT_EQ(((fileRows[static_cast<std::size_t>(y)][x / 8] >> (7 - x % 8)) & 1) != 0,
                          black)
                    << x << "," << y;
            }
        }
    }
}

// A bitmap with a colour table: 40-byte header, the table, rows bottom-up.
GlobalHandle paletteBitmap(int width, int height, int bits,
                           const std::vector<std::array<uint8_t, 3>>& rgb,
                           const std::function<int(int, int)>& index) {
    // For 37 pixels this gives 40 bytes a row at 8 bits and 20 at 4 bits.
    const uint32_t stride = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
    const std::size_t tableBytes = 4 * rgb.size();
    GlobalHandle dib = globalAlloc(40 + tableBytes + stride * static_cast<uint32_t>(height));
    uint8_t* d = globalLock(dib);
    tvx::le::put32(d, 40);
    tvx::le::put32(d + 4, static_cast<uint32_t>(width));
    tvx::le::put32(d + 8, static_cast<uint32_t>(height));
    tvx::le::put16(d + 12, 1);
    tvx::le::put16(d + 14, static_cast<uint16_t>(bits));
    // States the length of the colour table. With 16 entries the pixels start at 40 + 64 = 104
    // even at 8 bits, where a full table would have 256 entries.
    tvx::le::put32(d + 32, static_cast<uint32_t>(rgb.size()));
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        // Table entries are stored blue, green, red, the reverse of the rgb argument.
        d[40 + 4 * i] = rgb[i][2];
        d[40 + 4 * i + 1] = rgb[i][1];
        d[40 + 4 * i + 2] = rgb[i][0];
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = d + 40 + tableBytes + stride * static_cast<uint32_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const int v = index(x, y);
            if (bits == 8) {
                row[x] = static_cast<uint8_t>(v);
            } else {
                // The even pixel takes the high half of the byte, so indices 0 and 3 make 0x03.
                // Indices must stay below 16, and the byte must be 0 before its first pixel is
                // merged in.
                row[x / 2] = static_cast<uint8_t>(row[x / 2] | (x % 2 == 0 ? v << 4 : v));
            }
        }
    }
    return dib;
}

TEST_F(StreamWriterTest, PaletteBitmapsOfKindFourAreExpandedThroughTheirColours) {
    const int w = 37;
    const int h = 23;
    std::vector<std::array<uint8_t, 3>> colours;
    for (int i = 0; i < 16; ++i) {
        // The 16 colours differ in every channel and the largest value is 255, so a wrong index
        // shows up in each of the three samples.
        colours.push_back({static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 9),
                           static_cast<uint8_t>(i * 5 + 7)});
    }
    // Neighbours differ by 3 across and 5 down, so a shift by one pixel or row is noticed: (3, 2)
    // gives 19 % 16 = 3, the colour 48, 228, 22.
    auto index = [](int x, int y) { return (x * 3 + y * 5) % 16; };
    for (int bits : {8, 4}) {
        SCOPED_TRACE(bits);
        const uint32_t handle = registerBlock(paletteBitmap(w, h, bits, colours, index));
        const std::string path = file(bits == 8 ? "palette8.tif" : "palette4.tif");
        const int16_t slot = KVCreateImage_Ext(nullptr, w, h, 200, 200, path.c_str(), 1, 8, 3);
        ASSERT_GT(slot, 0);
        const auto header = streamHeader(4, handle);
        ASSERT_EQ(KVAppendImageData(slot, 32, header.data()), 1);
        EXPECT_EQ(usedSlot(slot)->RowsAppended, h);
        ASSERT_EQ(KVEndAppendImageData(slot), 1);
        // The page file as libtiff reads it: red, green, blue of the table.
        TiffPtr t = openTiff(path);
        ASSERT_TRUE(t);
        std::vector<uint8_t> line(static_cast<std::size_t>(TIFFScanlineSize(t.get())));
        for (int y = 0; y < h; ++y) {
            ASSERT_GE(TIFFReadScanline(t.get(), line.data(), static_cast<uint32_t>(y)), 0);
            for (int x = 0; x < w; ++x) {
                const auto& c = colours[static_cast<std::size_t>(index(x, y))];
                ASSERT_EQ(line[3 * static_cast<std::size_t>(x)], c[0]) << x << "," << y;
                ASSERT_EQ(line[3 * static_cast<std::size_t>(x) + 1], c[1]) << x << "," << y;
                ASSERT_EQ(line[3 * static_cast<std::size_t>(x) + 2], c[2]) << x << "," << y;
            }
        }
    }
}

} // namespace
