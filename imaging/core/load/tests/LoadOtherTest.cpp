// PCX, raw fax and JPEG files, and the kinds KVGetFileType names.

#include "imaging/core/load/FaxReader.h"
#include "imaging/core/load/tests/LoadFixtures.h"
#include "imaging/include/kvscan_io.h"

#include <gtest/gtest.h>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;
using tvx::test::TempDir;

namespace {

class LoadOtherTest : public SlotTest {
  protected:
    TempDir dir_{"tvx-load-other"};
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // A raw fax file with an explicit header.
    std::string faxFile(const std::string& name, int width, int height, const std::string& rows,
                        uint8_t flags = 0x08) {
        std::string f = "KV";
        f += static_cast<char>(flags);
        f += static_cast<char>(5); // coded rows from 3 + 2 x 5 = 13, behind the header
        std::string h(8, '\0');
        put16(h, 0, width);
        put16(h, 2, height);
        put16(h, 4, 200);
        put16(h, 6, 200);
        f += h;
        f.resize(13);
        return dir_.write(name, f + rows).string();
    }
};

bool isWhite(int16_t slot, int y) {
    const ImageSlot& s = *usedSlot(slot);
    const uint8_t* r = slotRowFromTop(s, y);
    for (int i = 0; i < (s.Width + 7) / 8; ++i) {
        if (r[i] != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST_F(LoadOtherTest, PcxWrittenByTheLibraryLoadsBack) {
    const Bitmap page = sample::textPage(203, 97, 2); // odd row byte count
    const int16_t slot = slotOf(page, 200, 200);
    const auto file = path("page.pcx");
    ASSERT_EQ(KVSaveImage(nullptr, file.c_str(), slot, 5), 1);
    const int16_t back = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(back, 0);
    EXPECT_EQ(usedSlot(back)->Type, 5);
    EXPECT_TRUE(slotBitmap(back) == page);
    EXPECT_EQ(KVLoadImage(nullptr, file.c_str(), 0), 0);
    EXPECT_EQ(KVTestTiff(file.c_str()), -1);
    EXPECT_EQ(KVGetFileType(file.c_str()), 5);
}

TEST_F(LoadOtherTest, PcxWithHostileBytesPerLineStaysInItsRows) {
    std::string h(128, '\0');
    h[0] = 10;
    put16(h, 8, 15);     // 16 pixels wide
    put16(h, 10, 3);     // 4 rows
    put16(h, 66, 60000); // far more bytes per line than the row has
    const auto file = dir_.write("hostile.pcx", h + std::string(50, '\xC5') + "\x01").string();
    const int16_t slot = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(usedSlot(slot)->Width, 16);
    put16(h, 8, 40000);
    const auto wide = dir_.write("wide.pcx", h).string();
    EXPECT_EQ(KVLoadImage(nullptr, wide.c_str(), 1), -505);
}

TEST_F(LoadOtherTest, FaxFileWithoutHeaderIsAStandardPage) {
    // Every row ends at once (code 0): all rows stay white.
    const auto file =
        dir_.write("std.fax", std::string("KV\0", 3) + std::string(10, '\0')).string();
    const int16_t slot = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(slot, 0);
    const ImageSlot& s = *usedSlot(slot);
    EXPECT_EQ(s.Width, 1728);
    EXPECT_EQ(s.Height, 2303);
    EXPECT_EQ(s.DpiX, load::kFaxDefaultXdpi);
    EXPECT_EQ(s.Type, 6);
    EXPECT_TRUE(isWhite(slot, 0));
    EXPECT_TRUE(isWhite(slot, 2302));
    EXPECT_EQ(KVGetFileType(file.c_str()), 6);
}

TEST_F(LoadOtherTest, FaxRowsXorIntoTheRowBeforeAndRepeat) {
    // 16 pixels: row 0 flips byte 0 (so it turns black), then ends; row 1
    // fills its second byte; row 2 is a repeat code 0x80 0x05: it ends at
    // once and rows 3-6 repeat it.
    std::string rows;
    rows += "\x01\xFF"; // one literal: byte 0 ^= 0xFF -> 0x00 (black in the slot)
    rows += '\0';       // (the row was full? no: end of row)
    rows += "\x81";     // skip one byte
    rows += "\x01\x0F"; // literal 0x0F into byte 1
    rows += std::string("\x80\x05", 2);
    rows += "\x02\xFF\xFF"; // row 7: both bytes flip
    const auto file = faxFile("rows.fax", 16, 9, rows);
    const int16_t slot = KVLoadImage(nullptr, file.c_str(), 1);
    ASSERT_GT(slot, 0);
    const ImageSlot& s = *usedSlot(slot);
    auto row = [&](int y) {
        const uint8_t* r = slotRowFromTop(s, y);
        return std::pair<int, int>{r[0], r[1]};
    };
    EXPECT_EQ(row(0), (std::pair<int, int>{0xFF, 0x00}));
    EXPECT_EQ(row(1), (std::pair<int, int>{0xFF, 0x0F}));
    for (int y = 2; y <= 6; ++y) {
        EXPECT_EQ(row(y), row(1)) << y;
    }
    EXPECT_EQ(row(7), (std::pair<int, int>{0x00, 0xF0}));
    EXPECT_EQ(row(8), row(7)); // past the data every row ends at once
}

TEST_F(LoadOtherTest, DamagedFaxFiles) {
    // Literal and skip counts past the row are cut at its end.
    const auto cut =
        faxFile("cut.fax", 16, 3, std::string("\x0F") + std::string(15, '\xFF') + "\xFF\x7F\x7F");
    const int16_t slot = KVLoadImage(nullptr, cut.c_str(), 1);
    EXPECT_GT(slot, 0);
    KVUnloadImage(slot);
    const auto nibble = dir_.write("nibble.fax", std::string("KV\x10", 3)).string();
    EXPECT_EQ(KVLoadImage(nullptr, nibble.c_str(), 1), -1);
    const auto shortHeader = dir_.write("short.fax", std::string("KV\x08\x00\x10", 5)).string();
    EXPECT_EQ(KVLoadImage(nullptr, shortHeader.c_str(), 1), -503);
    const auto notKv = dir_.write("kx.fax", "KX\x00").string();
    EXPECT_EQ(KVLoadImage(nullptr, notKv.c_str(), 1), -501);
    const auto wide = faxFile("wide.fax", 40000, 2, "");
    EXPECT_EQ(KVLoadImage(nullptr, wide.c_str(), 1), -505);
    EXPECT_EQ(usedSlotCount(), 0);
}

TEST_F(LoadOtherTest, JpegFilesLoadAsType9) {
    const int16_t colour = KVCreateImage_Ext(nullptr, 50, 40, 96, 96, nullptr, 0, 8, 3);
    const auto file = path("photo.jpg");
    ASSERT_EQ(KVSaveImage(nullptr, file.c_str(), colour, 9), 1);
    EXPECT_EQ(KVLoadImage(nullptr, file.c_str(), 0), 1);
    const int16_t slot = KVLoadImage(nullptr, file.c_str(), 7); // any page number
    ASSERT_GT(slot, 0);
    EXPECT_EQ(usedSlot(slot)->Type, 9);
    EXPECT_EQ(usedSlot(slot)->Width, 50);
    EXPECT_EQ(KVGetFileType(file.c_str()), 9);
    EXPECT_EQ(KVTestTiff(file.c_str()), 2);
}

TEST_F(LoadOtherTest, FileTypesByFirstBytes) {
    struct Case {
        std::string bytes;
        int16_t type;
    };
    const Case cases[] = {
        {std::string("\x05"
                     "abc",
                     4),
         0},
        {"BM....", 8},
        {"BX....", 0},
        {"KV\x08", 6},
        {std::string("\xFF\xD8\xFF", 3), 9},
        {std::string("\xFF\xFF\x2A\x00", 4), 0},
        {"GIF89a", 0},
        {std::string("II\x2B\x00", 4), 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto f = dir_.write("kind" + std::to_string(i), cases[i].bytes).string();
        EXPECT_EQ(KVGetFileType(f.c_str()), cases[i].type) << i;
        if (cases[i].type != 6 && cases[i].type != 9) {
            EXPECT_EQ(KVLoadImage(nullptr, f.c_str(), 1), cases[i].bytes[0] == '\xFF' ? -1 : -501)
                << i;
        }
    }
    // TIFF kinds by their first directory.
    const Bitmap page = sample::noisePage(16, 4);
    for (auto [compression, type] :
         {std::pair{COMPRESSION_NONE, 1}, std::pair{COMPRESSION_CCITTFAX4, 4},
          std::pair{COMPRESSION_PACKBITS, 11}}) {
        TiffLayout layout;
        layout.width = 16;
        layout.height = 4;
        layout.compression = compression;
        const auto f = path("kind" + std::to_string(type) + ".tif");
        ASSERT_TRUE(writeTiff(f, layout, {page.bits}));
        EXPECT_EQ(KVGetFileType(f.c_str()), type);
    }
}
