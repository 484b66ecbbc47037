// The JPEG binding: slots through libjpeg and back, greyscale and wide
// pictures, damaged streams and failed writes that end in a result code.

#include "imaging/core/cluster/PageSource.h"
#include "imaging/core/jpeg/JpegReader.h"
#include "imaging/core/jpeg/JpegWriter.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/core/tests/CoreTestSupport.h"
#include "imaging/include/kvscan.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

using namespace tvx::kvscan;
using tvx::test::TempDir;

namespace {

// Each test builds a slot here, sends it through the JPEG writer into a file under dir_, reads
// that file into a second slot and compares the two. The helpers take and return slot numbers, and
// usedSlot turns a number into the slot's data where pixels or fields are needed.
class JpegTest : public test::SlotTest {
  protected:
    TempDir dir_{"tvx-jpeg"};

    // A colour slot with a smooth picture: red across, green down.
    int16_t colourSlot(int width, int height, int samples = 3, int xdpi = 150, int ydpi = 150) {
        // No file name is given, so the slot gets no page file of its own; the JPEG file comes
        // later from writeJpeg.
        const int16_t slot =
            KVCreateImage_Ext(nullptr, width, height, xdpi, ydpi, nullptr, 0, 8, samples);
        EXPECT_GT(slot, 0);
        const ImageSlot& s = *usedSlot(slot);
        // The loop runs to s.Height, not to the height asked for, because a slot with unequal
        // resolutions can hold its rows twice: 30 rows at 200 x 100 dpi become 60, and all 60 are
        // painted.
        for (int y = 0; y < s.Height; ++y) {
            uint8_t* row = slotRowFromTop(s, y);
            for (int x = 0; x < width; ++x) {
                // The gradient is scaled to reach 255 in the last column: with a width of 301, x =
                // 150 gives 150 * 255 / 300 = 127. The max keeps a one-pixel width from dividing
                // by zero.
                const auto r = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
                const auto g = static_cast<uint8_t>(y * 255 / std::max(1, s.Height - 1));
                const auto grey = static_cast<uint8_t>((r + g) / 2);
                // A pixel takes three bytes even with one sample, red at offset 2. One-sample
                // slots get the same grey in all three, which lets meanDifference treat both kinds
                // alike.
                row[3 * x] = samples == 1 ? grey : 60;
                row[3 * x + 1] = samples == 1 ? grey : g;
                row[3 * x + 2] = samples == 1 ? grey : r;
            }
        }
        return slot;
    }

    std::string writeJpeg(int16_t slot, const std::string& name, int quality = 90) {
        const auto path = (dir_ / name).string();
        auto file = createFile(path);
        EXPECT_TRUE(file.has_value());
        EXPECT_EQ(jpeg::WriteSlotAsJpeg(*file, slot, quality), 1);
        return path;
    }

    // The result is handed back unchecked, since some tests expect a slot number and others a
    // negative code.
    int16_t readJpeg(const std::string& path, uint16_t type = 9) {
        int16_t error = 0;
        auto source = openPageForReading(path.c_str(), &error);
        EXPECT_TRUE(source.has_value());
        jpeg::ByteRange range;
        // The range only points at the local source, so the source has to stay alive until
        // ReadJpegIntoSlot is done.
        range.page = &*source;
        range.length = source->size();
        return jpeg::ReadJpegIntoSlot(nullptr, range, type);
    }

    // Averages the absolute difference over the colour bytes, on a scale of 0 to 255: if every
    // byte is off by 2 the answer is 2.0. The loops take their bounds from slot a alone, so b must
    // be at least as large. Bytes behind the last pixel of a row are not compared.
    static double meanDifference(int16_t a, int16_t b) {
        const ImageSlot& sa = *usedSlot(a);
        const ImageSlot& sb = *usedSlot(b);
        double sum = 0;
        for (int y = 0; y < sa.Height; ++y) {
            const uint8_t* ra = slotRowFromTop(sa, y);
            const uint8_t* rb = slotRowFromTop(sb, y);
            for (int i = 0; i < 3 * sa.Width; ++i) {
                sum += std::abs(ra[i] - rb[i]);
            }
        }
        return sum / (3.0 * sa.Width * sa.Height);
    }

    int run(const std::string& command) {
        // Output is thrown away, so callers judge the command by its status alone; 0 means
        // success.
        return std::system((command + " >/dev/null 2>&1").c_str());
    }
};

} // namespace

TEST_F(JpegTest, ColourSlotRoundTripsAndDjpegReadsIt) {
    // Neither side is a multiple of 8, so the JPEG's edge blocks are only partly covered by the
    // picture. The two resolutions differ so that swapped values would show.
    const int16_t slot = colourSlot(301, 177, 3, 150, 300);
    const auto path = writeJpeg(slot, "colour.jpg");
    EXPECT_EQ(run("djpeg -outfile /dev/null " + path), 0);

    const int16_t back = readJpeg(path);
    ASSERT_GT(back, 0);
    const ImageSlot& s = *usedSlot(back);
    EXPECT_EQ(s.Width, 301);
    EXPECT_EQ(s.Height, 177);
    EXPECT_EQ(s.BitsPerPixel, 24);
    EXPECT_EQ(s.DpiX, 150);
    EXPECT_EQ(s.DpiY, 300);
    EXPECT_EQ(s.RowsAppended, 177);
    EXPECT_EQ(s.Type, 9);
    // JPEG is lossy, so the pixels are held to a mean error and not to equality.
    EXPECT_LT(meanDifference(slot, back), 3.0);
}

TEST_F(JpegTest, OneSampleSlotBecomesAGreyscaleJpeg) {
    const int16_t slot = colourSlot(64, 48, 1);
    const auto path = writeJpeg(slot, "grey.jpg");
    // djpeg writes a PGM (P5) for a one-component JPEG.
    const auto pnm = (dir_ / "grey.pnm").string();
    ASSERT_EQ(run("djpeg -pnm -outfile " + pnm + " " + path), 0);
    EXPECT_EQ(TempDir::read(pnm).substr(0, 2), "P5");

    const int16_t back = readJpeg(path);
    ASSERT_GT(back, 0);
    EXPECT_EQ(usedSlot(back)->RequestedSamplesPerPixel, 1);
    EXPECT_LT(meanDifference(slot, back), 2.0);
}

TEST_F(JpegTest, AnyWidthIsWrittenAndRead) {
    // Wider than a 33,000-byte row buffer holds (11,000 pixels of three bytes).
    const int16_t slot = KVCreateImage_Ext(nullptr, 10100, 4, 300, 300, nullptr, 0, 8, 3);
    ASSERT_GT(slot, 0);
    const auto path = writeJpeg(slot, "wide.jpg");
    const int16_t back = readJpeg(path);
    ASSERT_GT(back, 0);
    EXPECT_EQ(usedSlot(back)->Width, 10100);
}

TEST_F(JpegTest, RowDoubledSlotWritesEveryOtherRowAndReadsBackDoubled) {
    // Half the vertical resolution makes slot creation hold each row twice, so 30 rows asked for
    // become a height of 60.
    const int16_t slot = colourSlot(40, 30, 3, 200, 100);
    ASSERT_EQ(usedSlot(slot)->Height, 60);
    const auto path = writeJpeg(slot, "doubled.jpg");
    const int16_t back = readJpeg(path);
    ASSERT_GT(back, 0);
    EXPECT_EQ(usedSlot(back)->Height, 60); // 30 rows in the file, held twice
    // RowsAppended counts the rows held in the slot, not the 30 coded in the file.
    EXPECT_EQ(usedSlot(back)->RowsAppended, 60);
}

TEST_F(JpegTest, DamagedStreamsAnswerMinusOneAndLeaveNoSlot) {
    const int16_t slot = colourSlot(120, 80);
    const std::string good = TempDir::read(writeJpeg(slot, "good.jpg"));
    // The source slot is freed before the count is taken, so that the count stands for the state
    // each failed read must return to.
    KVUnloadImage(slot);
    const int before = test::usedSlotCount();
    // In order: an empty file, a stream that stops inside its second marker, a header cut after 20
    // bytes, and a start marker followed by bytes that form no marker.
    const std::vector<std::string> damaged = {
        "",
        std::string("\xFF\xD8\xFF", 3),
        good.substr(0, 20),
        std::string("\xFF\xD8") + std::string(500, '\x55'),
    };
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        const auto path = dir_.write("bad" + std::to_string(i) + ".jpg", damaged[i]).string();
        EXPECT_EQ(readJpeg(path), -1) << i;
        EXPECT_EQ(test::usedSlotCount(), before) << i;
    }
    // A stream cut in its data, or damaged inside it, is refused as well:
    // the decoder would make up the samples it could not read.
    const auto cut = dir_.write("cut.jpg", good.substr(0, good.size() / 2)).string();
    EXPECT_EQ(readJpeg(cut), -1);
    std::string scrambled = good;
    // Overwrites 40 bytes from the middle on and keeps the file's length, so the damage lies in
    // the content alone. The factor 37 is odd, so the 40 values all differ, and they are the same
    // for the same input.
    for (std::size_t i = good.size() / 2; i < good.size() / 2 + 40; ++i) {
        scrambled[i] = static_cast<char>(0x5A ^ (i * 37));
    }
    const auto hit = dir_.write("scrambled.jpg", scrambled).string();
    EXPECT_EQ(readJpeg(hit), -1);
    EXPECT_EQ(test::usedSlotCount(), before);
}

TEST_F(JpegTest, FourComponentJpegIsNotRead) {
    // A CMYK JPEG made with libjpeg.
    const auto path = (dir_ / "cmyk.jpg").string();
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error handler has to be in place before jpeg_create_compress, which already reports
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = 8;
    c.image_height = 8;
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    // The defaults are chosen from in_color_space, so the colour space must be set first.
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    // Eight pixels of four components make 32 bytes; the same row is written for all eight lines.
    std::vector<uint8_t> row(32, 128);
    for (int y = 0; y < 8; ++y) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // Finishing writes the last buffered bytes to the file, so it must come before fclose, and
    // both before the read below.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(out);
    // The stream is intact, so the answer is the code for an unsupported kind and not the -1 of a
    // damaged one.
    EXPECT_EQ(readJpeg(path), -501);
}

// libjpeg's standard error exit ends the process, so reaching the checks below already shows that
// the writer handles errors in another way.
TEST_F(JpegTest, FailedWriteEndsInACodeNotTheProcess) {
    const int16_t slot = colourSlot(400, 400);
    // /dev/full takes the open but refuses every write.
    auto file = openForUpdate("/dev/full");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(jpeg::WriteSlotAsJpeg(*file, slot, 90), -104);
    // Slots are numbered 1 to 32, so 33 is the first number past the table; its code is reported
    // although the file could not be written either.
    EXPECT_EQ(jpeg::WriteSlotAsJpeg(*file, 33, 90), -11);
}
