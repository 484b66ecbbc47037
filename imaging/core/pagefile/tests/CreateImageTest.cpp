/*
 * Tests how image slots are created and how their rows are read back. The cases cover row
 * doubling, pixel depth, accepted image types, the page file made for a file name, and row order
 * in memory. Several end by counting the used slots, which shows that a failed creation leaves no
 * slot behind.
 */
#include "imaging/core/tests/CoreTestSupport.h"

#include "imaging/core/common/ResultCodes.h"
#include "platform/bytes/LittleEndian.h"
#include "testsupport/TempDir.h"

#include <cstring>
#include <filesystem>

using namespace tvx::kvscan;
using tvx::kvscan::test::SlotTest;
using tvx::kvscan::test::usedSlotCount;

namespace {

// 200 is exactly twice 100, so 1000 rows are stored as 2000 and the stored vertical resolution
// becomes 200, while DpiY keeps the requested 100.
TEST_F(SlotTest, RowsAreDoubledOnlyForExactlyTwiceTheVerticalResolution) {
    int16_t fax = KVCreateImage(nullptr, 1728, 1000, 200, 100, nullptr, 0);
    ASSERT_GT(fax, 0);
    EXPECT_EQ(usedSlot(fax)->Height, 2000);
    EXPECT_EQ(usedSlot(fax)->StoredDpiY, 200);
    EXPECT_EQ(usedSlot(fax)->StoredDpiX, 200);
    EXPECT_EQ(usedSlot(fax)->DpiY, 100);
    EXPECT_EQ(usedSlot(fax)->RowsAppended, 2000);

    // Twice 98 is 196, not 204, so the rows stay as requested.
    int16_t fine = KVCreateImage(nullptr, 1728, 1000, 204, 98, nullptr, 0);
    ASSERT_GT(fine, 0);
    EXPECT_EQ(usedSlot(fine)->Height, 1000);

    // With the higher resolution in the vertical direction no rows are doubled; only the stored
    // horizontal resolution is raised to 200.
    int16_t tall = KVCreateImage(nullptr, 100, 100, 100, 200, nullptr, 0);
    ASSERT_GT(tall, 0);
    EXPECT_EQ(usedSlot(tall)->Height, 100);
    EXPECT_EQ(usedSlot(tall)->StoredDpiX, 200);

    // Doubling past the 16-bit row count is refused.
    EXPECT_EQ(KVCreateImage(nullptr, 100, 40000, 200, 100, nullptr, 0), rc::BadArgument);
}

TEST_F(SlotTest, DepthRequestsAndThumbnailDepth) {
    // The last argument decides the depth here: 1 gives 24 bits per pixel, while 0 gives 8 bits
    // and one requested sample.
    int16_t rgb = KVCreateImage_Ext(nullptr, 10, 10, 300, 300, nullptr, 0, 8, 1);
    ASSERT_GT(rgb, 0);
    EXPECT_EQ(usedSlot(rgb)->BitsPerPixel, 24);
    int16_t gray = KVCreateImage_Ext(nullptr, 10, 10, 300, 300, nullptr, 0, 8, 0);
    ASSERT_GT(gray, 0);
    EXPECT_EQ(usedSlot(gray)->BitsPerPixel, 8);
    EXPECT_EQ(usedSlot(gray)->RequestedSamplesPerPixel, 1);

    // The thumbnail follows its page: 24 bits for a colour page, and 8 bits for a bilevel one,
    // whose thumbnail holds gray levels. The 112 pixels of a thumbnail row fill 14 bytes in a
    // one-bit plane.
    ASSERT_EQ(CreateMinipicSlot(rgb), rc::Ok);
    EXPECT_EQ(usedSlot(usedSlot(rgb)->ThumbnailSlot)->BitsPerPixel, 24);
    int16_t bw = KVCreateImage(nullptr, 10, 10, 300, 300, nullptr, 0);
    ASSERT_EQ(CreateMinipicSlot(bw), rc::Ok);
    const ImageSlot& t = *usedSlot(usedSlot(bw)->ThumbnailSlot);
    EXPECT_EQ(t.BitsPerPixel, 8);
    EXPECT_EQ(t.Width, 112);
    EXPECT_EQ(t.Height, 159);
    EXPECT_EQ(t.ZoomedWidth, 112);
    EXPECT_EQ(t.ZoomedHeight, 159);
}

TEST_F(SlotTest, ImageTypesOutsideTheTableAreRefused) {
    // These values lie just outside the accepted ranges: 13 and 255 between 12 and 256, 269 after
    // 268, and 400 and 501 around 401 to 500.
    for (int type : {13, 255, 269, 400, 501, -1}) {
        EXPECT_EQ(KVCreateImage(nullptr, 10, 10, 300, 300, nullptr, type), rc::BadArgument) << type;
    }
    for (int type : {7, 8, 12, 256, 268, 401, 500}) {
        int16_t slot = KVCreateImage(nullptr, 10, 10, 300, 300, nullptr, type);
        EXPECT_GT(slot, 0) << type;
        // Unloading each slot lets the count at the end reveal a slot kept by a refused type.
        KVUnloadImage(slot);
    }
    EXPECT_EQ(usedSlotCount(), 0);
}

// The slot remembers the requested type in TypeAsCreated while Type changes to 1. No rows count as
// appended yet, unlike the type 0 slot above, which starts with all its rows.
TEST_F(SlotTest, Type260WithoutFileBecomesUncompressed) {
    int16_t slot = KVCreateImage(nullptr, 10, 10, 300, 300, nullptr, 260);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(usedSlot(slot)->Type, 1);
    EXPECT_EQ(usedSlot(slot)->TypeAsCreated, 260);
    EXPECT_EQ(usedSlot(slot)->RowsAppended, 0);
}

// A name of one space counts as no name, so creation succeeds without opening a file.
TEST_F(SlotTest, BlankFileNameMakesNoFileAndNoThumbnail) {
    int16_t slot = KVCreateImage(nullptr, 10, 10, 300, 300, " ", 4);
    ASSERT_GT(slot, 0);
    EXPECT_EQ(usedSlot(slot)->ThumbnailSlot, 0);
    EXPECT_EQ(usedSlot(slot)->OutputFile, 0);
}

// Type 260 has the low byte 4 and so gets the 198-byte bilevel header.
TEST_F(SlotTest, FileNameCreatesPageFileWithUnfinishedHeader) {
    tvx::test::TempDir dir;
    std::string name = (dir / "00000001.TIF").string();
    int16_t slot = KVCreateImage(nullptr, 1728, 2200, 200, 200, name.c_str(), 260);
    ASSERT_GT(slot, 0);
    EXPECT_NE(usedSlot(slot)->ThumbnailSlot, 0);
    EXPECT_NE(usedSlot(slot)->OutputFile, 0);
    EXPECT_EQ(usedSlot(slot)->FileBytes, 198u);
    EXPECT_STREQ(usedSlot(slot)->FileName, name.c_str());
    // Unloading must not finish the header: the two 0xFF bytes in place of "II" still mark the
    // page file as incomplete when it is read below.
    KVUnloadImage(slot);
    std::string bytes = tvx::test::TempDir::read(name);
    ASSERT_EQ(bytes.size(), 198u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xFF);
    EXPECT_EQ(bytes[2], 42);
}

TEST_F(SlotTest, TypesWithoutPageLayoutLeaveTheCreatedFileAndFail) {
    tvx::test::TempDir dir;
    // Neither type has a page layout, so the header step fails after the file has been created.
    // The slot is released, but the empty file stays on disk.
    for (int type : {0, 5}) {
        std::string name =
            (dir / std::string("t").append(std::to_string(type)).append(".TIF")).string();
        EXPECT_EQ(KVCreateImage(nullptr, 10, 10, 300, 300, name.c_str(), type), rc::WriteFailed);
        EXPECT_TRUE(std::filesystem::exists(name));
    }
    EXPECT_EQ(usedSlotCount(), 0);
    // The parent directory does not exist, so creating the file itself fails, which has a code of
    // its own.
    std::string bad = (dir / "missing" / "x.TIF").string();
    EXPECT_EQ(KVCreateImage(nullptr, 10, 10, 300, 300, bad.c_str(), 4), rc::CreateFailed);
    EXPECT_EQ(usedSlotCount(), 0);
}

TEST_F(SlotTest, ReadYCopiesRowsCountedFromTheTop) {
    int16_t slot = KVCreateImage(nullptr, 16, 3, 300, 300, nullptr, 0);
    ASSERT_GT(slot, 0);
    tvx::kvscan::test::setBilevelPixel(slot, 0, 0, true);
    uint8_t row[4] = {};
    // 16 pixels at one bit take 2 bytes, padded to 4. The leftmost pixel is the top bit, hence
    // 0x80 in the first byte.
    EXPECT_EQ(KVImageReadY(slot, 0, row), 4);
    EXPECT_EQ(row[0], 0x80);
    EXPECT_EQ(KVImageReadY(slot, 2, row), 4);
    EXPECT_EQ(row[0], 0x00);
    // Three rows make 0 to 2 the valid range, so 3 and -1 test both edges.
    EXPECT_EQ(KVImageReadY(slot, 3, row), rc::BadArgument);
    EXPECT_EQ(KVImageReadY(slot, -1, row), rc::BadArgument);
    EXPECT_EQ(KVImageReadY(0, 0, row), rc::BadSlot);
}

TEST_F(SlotTest, LockedPixelsAreTheStoredRowsBottomFirst) {
    const int16_t slot = KVCreateImage_Ext(nullptr, 5, 3, 300, 200, nullptr, 0, 8, 3);
    ASSERT_GT(slot, 0);
    void* pixels = nullptr;
    const void* info = nullptr;
    ASSERT_EQ(KVRecLockImgPtr(slot, &pixels, &info), rc::Ok);
    // The record is read by offset: width, height, the two resolutions and the row length as
    // 32-bit numbers, then the bits per pixel as 16 bits at 20.
    const auto* record = static_cast<const uint8_t*>(info);
    EXPECT_EQ(tvx::le::u32(record), 5u);
    EXPECT_EQ(tvx::le::u32(record + 4), 3u);
    EXPECT_EQ(tvx::le::u32(record + 8), 300u);
    EXPECT_EQ(tvx::le::u32(record + 12), 200u);
    const uint32_t stride = tvx::le::u32(record + 16);
    EXPECT_EQ(stride, 16u); // 15 bytes padded to 4
    EXPECT_EQ(tvx::le::u16(record + 20), 24);

    // A byte written at the first stored row is the bottom row of the page.
    static_cast<uint8_t*>(pixels)[0] = 0x5A;
    // Offset 2 * 16 = 32 is the third stored row, which is the top row of this three-row page, so
    // KVImageReadY returns it for y = 0.
    static_cast<uint8_t*>(pixels)[2 * stride] = 0xA5;
    uint8_t row[16] = {};
    ASSERT_EQ(KVImageReadY(slot, 2, row), 16);
    EXPECT_EQ(row[0], 0x5A);
    ASSERT_EQ(KVImageReadY(slot, 0, row), 16);
    EXPECT_EQ(row[0], 0xA5);
    EXPECT_EQ(KVRecUnlockImgPtr(slot), rc::Ok);

    EXPECT_EQ(KVRecLockImgPtr(0, &pixels, &info), rc::BadSlot);
    EXPECT_EQ(KVRecLockImgPtr(33, &pixels, &info), rc::BadSlot);
    EXPECT_EQ(KVRecLockImgPtr(slot, nullptr, &info), rc::BadArgument);
    EXPECT_EQ(KVRecUnlockImgPtr(0), rc::BadSlot);
}

} // namespace
