/*
 * Tests ConvertTiffByteOrder on small big-endian files that libtiff writes into a temporary
 * directory. One test converts a file to little-endian and back and compares values and bytes; the
 * other damages a fresh file in a different way per case and expects a specific code and an
 * unchanged file.
 */
#include "imaging/core/pagefile/ByteOrder.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/tests/PageFileFixture.h"
#include "imaging/core/tests/TiffCheck.h"
#include "platform/bytes/BigEndian.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;
using tvx::test::TempDir;

namespace {

// The "b" in the mode makes libtiff write big-endian. The fields cover values of different widths:
// single numbers, three shorts, a rational and a text, which has no byte order to swap. Two rows
// of 9 bytes are the whole image.
std::string bigEndianTiff(const TempDir& dir, const std::string& name) {
    std::string p = (dir / name).string();
    TiffPtr t = openTiff(p, "wb");
    TIFFSetField(t.get(), TIFFTAG_IMAGEWIDTH, 3u);
    TIFFSetField(t.get(), TIFFTAG_IMAGELENGTH, 2u);
    TIFFSetField(t.get(), TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t.get(), TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t.get(), TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(t.get(), TIFFTAG_SOFTWARE, "a test program");
    uint8_t row[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    TIFFWriteScanline(t.get(), row, 0, 0);
    TIFFWriteScanline(t.get(), row, 1, 0);
    return p;
}

TEST(ByteOrder, ConvertsBothWaysAndKeepsTheValues) {
    TempDir dir;
    std::string p = bigEndianTiff(dir, "a.tif");
    std::string original = TempDir::read(p);
    ASSERT_EQ(ConvertTiffByteOrder(p.c_str(), 'I'), 1);
    EXPECT_EQ(TempDir::read(p).substr(0, 2), "II");
    {
        // The inner block closes the file before it is converted again below.
        TiffPtr t = openTiff(p);
        ASSERT_TRUE(t);
        uint32_t width = 0;
        float xres = 0;
        uint16_t* bits = nullptr;
        char* software = nullptr;
        TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(t.get(), TIFFTAG_XRESOLUTION, &xres);
        TIFFGetField(t.get(), TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(t.get(), TIFFTAG_SOFTWARE, &software);
        EXPECT_EQ(width, 3u);
        EXPECT_EQ(xres, 300.0f);
        EXPECT_STREQ(software, "a test program");
        std::vector<uint8_t> row(9);
        TIFFReadScanline(t.get(), row.data(), 1, 0);
        // Samples of 8 bits have no byte order, so the pixel data must come through unchanged.
        EXPECT_EQ(row[8], 9);
    }
    std::string why;
    EXPECT_TRUE(outsideToolsAccept(p, 1, &why)) << why;
    EXPECT_EQ(ConvertTiffByteOrder(p.c_str(), 'I'), 1); // already in that order
    ASSERT_EQ(ConvertTiffByteOrder(p.c_str(), 'M'), 1);
    // Comparing every byte shows that the way back restores offsets and out-of-line values too,
    // not just the fields read above.
    EXPECT_EQ(TempDir::read(p), original);
}

TEST(ByteOrder, DamagedFilesStayAsTheyWere) {
    TempDir dir;
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        int16_t expected;
    };
    const Case cases[] = {
        {"not a TIFF", [](std::string& f) { f[0] = 'X'; }, rc::Unsupported},
        {"directory loops",
         [](std::string& f) {
             const uint32_t first = tvx::be::u32(bytesAt(f, 4));
             const uint16_t count = tvx::be::u16(bytesAt(f, first));
             // The next-directory offset follows the count and its 12-byte entries. Copying header
             // bytes 4 to 7 there makes the first directory its own successor.
             std::size_t next = first + 2 + 12 * count;
             for (int i = 0; i < 4; ++i) {
                 f[next + i] = f[4 + i];
             }
         },
         rc::BadFileStructure},
        {"directory past the end", [](std::string& f) { f[4] = 0x10; }, rc::ReadFailed},
        {"huge value",
         [](std::string& f) {
             // Takes just the low byte of the offset, which is enough while the directory starts
             // below 256. Setting the top byte of the count then raises it to 16,777,216 or more.
             uint32_t first = static_cast<uint8_t>(f[7]);
             std::size_t entry = first + 2; // first entry: make its count enormous
             f[entry + 4] = 0x01;
         },
         rc::ValueTooLarge},
    };
    for (const Case& c : cases) {
        // Written anew for each case, so that one case's damage does not carry over into the next.
        std::string p = bigEndianTiff(dir, "d.tif");
        std::string f = TempDir::read(p);
        c.damage(f);
        dir.write("d.tif", f);
        EXPECT_EQ(ConvertTiffByteOrder(p.c_str(), 'I'), c.expected) << c.what;
        // A refused conversion must not leave a half-converted file, so the content has to equal
        // the damaged input.
        EXPECT_EQ(TempDir::read(p), f) << c.what;
    }
}

} // namespace
