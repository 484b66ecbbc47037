/*
 * Exercises slot allocation, palettes, byte access, freeing and failure paths through both the
 * slot functions and the exported KV calls, then checks the shared lookup tables. The slot cases
 * share the SlotTest fixture and read the records back with usedSlot. Several of them depend on
 * the display slot that comes with a created image, which takes a table number and a memory
 * allocation of its own.
 */
#include "imaging/core/tests/CoreTestSupport.h"

#include "imaging/core/common/BitTables.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/display/DisplayTables.h"
#include "imaging/core/host/HostHooks.h"
#include "imaging/core/startup/SharedTables.h"
#include "platform/bytes/LittleEndian.h"

#include <cstring>

using namespace tvx::kvscan;
using tvx::kvscan::test::SlotTest;
using tvx::kvscan::test::usedSlotCount;

namespace {

TEST_F(SlotTest, BitmapLayoutFollowsRowsAndDepth) {
    // 13 rows get 3 filler rows between the colour table and the image.
    int16_t slot = AllocImageSlot(100, 13, 1, 1, 0, 0);
    ASSERT_GT(slot, 0);
    const ImageSlot& s = *usedSlot(slot);
    EXPECT_EQ(s.Stride, 16);
    EXPECT_EQ(s.PackedRowBytes, 13);
    // 40 header bytes, 8 for two colours and 48 of filler put the first image row at 96; the 16
    // stored rows end at 304.
    EXPECT_EQ(s.PixelOffset, 40u + 8u + 3u * 16u);
    EXPECT_EQ(s.SegmentSizes[0], 40u + 8u + 16u * 16u);
    EXPECT_EQ(globalSize(s.Segments[0]) % 131072, 0u);
    const uint8_t* p = globalLock(s.Segments[0]);
    EXPECT_EQ(tvx::le::u32(p), 40u);
    EXPECT_EQ(tvx::le::u32(p + 4), 100u);
    EXPECT_EQ(tvx::le::u32(p + 8), 13u);
    EXPECT_EQ(p[14], 1);
    // White then black in the colour table; filler rows of 0xFF; image rows zero.
    EXPECT_EQ(std::memcmp(p + 40, "\xFF\xFF\xFF\x00\x00\x00\x00\x00", 8), 0);
    for (uint32_t i = 48; i < s.PixelOffset; ++i) {
        ASSERT_EQ(p[i], 0xFF) << i;
    }
    for (uint32_t i = s.PixelOffset; i < s.SegmentSizes[0]; ++i) {
        ASSERT_EQ(p[i], 0) << i;
    }
    EXPECT_EQ(s.DpiX, 222);
    EXPECT_EQ(s.ZoomedWidth, 1);
    EXPECT_EQ(s.DisplayDirty, 1);
}

TEST_F(SlotTest, DepthRules) {
    // (8, 1) and (1, 3) both end as 24 bits, while zero samples keeps 1, 4 or 8 bits as asked.
    struct Case {
        int bits, samples, bpp;
    } cases[] = {{1, 1, 1}, {8, 3, 24}, {8, 1, 24}, {1, 3, 24}, {1, 0, 1}, {4, 0, 4}, {8, 0, 8}};
    for (const Case& c : cases) {
        int16_t slot = AllocImageSlot(10, 10, c.bits, c.samples, 0, 0);
        ASSERT_GT(slot, 0) << c.bits << "x" << c.samples;
        EXPECT_EQ(usedSlot(slot)->BitsPerPixel, c.bpp) << c.bits << "x" << c.samples;
        FreeImageSlot(slot, false);
    }
    EXPECT_EQ(AllocImageSlot(10, 10, 2, 0, 0, 0), rc::BadArgument);
    EXPECT_EQ(AllocImageSlot(65535, 10, 1, 1, 0, 0), rc::BadArgument);
    EXPECT_EQ(AllocImageSlot(10, 65535, 1, 1, 0, 0), rc::BadArgument);
    // A 24-bit row beyond the 16-bit stride field is refused, not wrapped.
    EXPECT_EQ(AllocImageSlot(30000, 1, 8, 3, 0, 0), rc::BadArgument);
    // Zero sizes are raised to 1, not refused.
    int16_t zero = AllocImageSlot(0, 0, 1, 1, 0, 0);
    ASSERT_GT(zero, 0);
    EXPECT_EQ(usedSlot(zero)->Width, 1);
    EXPECT_EQ(usedSlot(zero)->Height, 1);
}

TEST_F(SlotTest, DisplayPaletteHasRampAndMarkerColours) {
    int16_t slot = AllocGraySlot(4, 4, 8, 0, 1);
    ASSERT_GT(slot, 0);
    const uint8_t* t = globalLock(usedSlot(slot)->Segments[0]) + 40;
    // The stored bytes blue, green, red, 0 read little-endian put red in the high part, so
    // 0xFF0000 is red and 0x0000FF is blue.
    auto bgr = [&](int i) { return tvx::le::u32(t + 4 * i) & 0xFFFFFF; };
    EXPECT_EQ(bgr(0), 0xFFFFFF);
    EXPECT_EQ(bgr(1), 0x555555); // kind 1 ramp
    EXPECT_EQ(bgr(2), 0x000000);
    EXPECT_EQ(bgr(15), 0xFF0000);
    EXPECT_EQ(bgr(16), 0xFFFF00);
    EXPECT_EQ(bgr(17), 0x555555);
    EXPECT_EQ(bgr(80), 0xFFFF00);
    EXPECT_EQ(bgr(81), 0xFFFFFF);
    EXPECT_EQ(bgr(100), 0x0000FF);
    EXPECT_EQ(bgr(140), 0xFF0000);
    EXPECT_EQ(bgr(170), 0x00FF00);
    EXPECT_EQ(bgr(208), 0xFFFFFF);
    EXPECT_EQ(bgr(209), 0x555555);
    EXPECT_EQ(bgr(255), 0xFF0000);
}

TEST_F(SlotTest, TableRunsOutAtThirtyTwoSlotsCountingLinkedOnes) {
    // Each image with a window... here without: one display slot each.
    int created = 0;
    int16_t r = 0;
    // A null window still yields a display slot, so each round takes two numbers and the 32 run
    // out after 16 images.
    while ((r = KVCreateImage(nullptr, 10, 10, 200, 200, nullptr, 0)) > 0) {
        ++created;
    }
    EXPECT_EQ(r, rc::NoFreeSlot);
    EXPECT_EQ(created, 16); // every image brings its display slot
    EXPECT_EQ(usedSlotCount(), 32);
    EXPECT_EQ(AllocImageSlot(1, 1, 1, 1, 0, 0), rc::NoFreeSlot);
}

TEST_F(SlotTest, ByteAccessIsBoundedBySegments) {
    int16_t slot = AllocImageSlot(64, 8, 1, 1, 0, 0);
    ASSERT_GT(slot, 0);
    const ImageSlot& s = *usedSlot(slot);
    uint8_t in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // 64 x 8 at 1 bit needs no filler: the pixels start at 48 and the used bytes end at 112.
    EXPECT_EQ(WriteSlotBytes(slot, s.PixelOffset, in, 8), 8);
    uint8_t out[8] = {};
    EXPECT_EQ(ReadSlotBytes(slot, s.PixelOffset, out, 8), 8);
    EXPECT_EQ(std::memcmp(in, out, 8), 0);
    EXPECT_EQ(ReadSlotBytes(slot, 0, out, 0), 0);
    // Past the used bytes nothing is copied, and the count still answers.
    uint8_t untouched[4] = {9, 9, 9, 9};
    // Offset 212 is inside the block but past the used size, so the segment walk finds no piece to
    // copy.
    EXPECT_EQ(ReadSlotBytes(slot, s.SegmentSizes[0] + 100, untouched, 4), 4);
    EXPECT_EQ(untouched[0], 9);
    // A request above 64 KB is cut to 64 KB.
    std::vector<uint8_t> big(70000);
    EXPECT_EQ(ReadSlotBytes(slot, 0, big.data(), 70000), 65536);
    EXPECT_EQ(ReadSlotBytes(33, 0, out, 4), rc::SlotReadFailed);
    // Guarded segment copies refuse ranges outside the block.
    EXPECT_EQ(CopyFromSegment(s.Segments[0], static_cast<uint32_t>(globalSize(s.Segments[0])) - 2,
                              out, 4),
              rc::SlotWriteFailed);
}

TEST_F(SlotTest, FreeRefusesLinkedSlotsAndFreesLinks) {
    int16_t page = KVCreateImage(nullptr, 100, 100, 300, 300, nullptr, 0);
    ASSERT_GT(page, 0);
    int16_t display = usedSlot(page)->DisplaySlot;
    ASSERT_GT(display, 0);
    ASSERT_EQ(CreateMinipicSlot(page), rc::Ok);
    int16_t thumb = usedSlot(page)->ThumbnailSlot;
    int16_t companion = AllocGraySlot(100, 100, 1, page, 0);
    usedSlot(page)->PixelEditSource = companion;

    // The display carries the page as its owner, so an unforced free refuses it and leaves it in
    // use.
    EXPECT_EQ(KVUnloadImage(display), rc::BadSlot);
    EXPECT_NE(usedSlot(display), nullptr);
    EXPECT_EQ(KVUnloadImage(page), rc::Ok);
    EXPECT_EQ(usedSlot(page), nullptr);
    EXPECT_EQ(usedSlot(display), nullptr);
    EXPECT_EQ(usedSlot(thumb), nullptr);
    EXPECT_EQ(usedSlot(companion), nullptr);
    EXPECT_EQ(KVUnloadImage(page), rc::BadSlot);
    EXPECT_EQ(KVUnloadImage(0), rc::BadSlot);
    EXPECT_EQ(KVUnloadImage(33), rc::BadSlot);
}

TEST_F(SlotTest, ChangeListsStartAsAllWhiteRow) {
    int16_t slot = KVCreateImage(nullptr, 1728, 10, 200, 200, nullptr, 4);
    ASSERT_GT(slot, 0);
    const ImageSlot& s = *usedSlot(slot);
    ASSERT_NE(s.CurrentChangeListData, nullptr);
    EXPECT_EQ(s.CurrentChangeListData[0], -1);
    EXPECT_EQ(s.CurrentChangeListData[1], -1);
    // Two -1 entries, then the width four times: the first change lies at the right edge, as in a
    // row without black.
    const int16_t expected[] = {-1, -1, 1728, 1728, 1728, 1728};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s.ReferenceChangeListData[i], expected[i]);
    }
    EXPECT_EQ(s.NoRowTakenYet, 255);
    EXPECT_EQ(s.CoderBitPosition, 7);
}

TEST_F(SlotTest, OutOfMemoryLeavesNothingAllocated) {
    // The change lists are the third and fourth allocation of a Group 4 slot.
    globalFailAfter(3);
    // The page bitmap, the display bitmap and the first list succeed, then the second list fails;
    // the slot and its display must both be gone afterwards.
    EXPECT_EQ(KVCreateImage(nullptr, 100, 10, 200, 200, nullptr, 4), rc::NoMemory);
    EXPECT_EQ(usedSlotCount(), 0);
    globalFailAfter(0);
    // With no allocation allowed, the first bitmap fails before any record is filled.
    EXPECT_EQ(KVCreateImage(nullptr, 100, 10, 200, 200, nullptr, 0), rc::NoMemory);
    EXPECT_EQ(usedSlotCount(), 0);
}

TEST_F(SlotTest, DisplaySlotFollowsWindowClientArea) {
    setClientSizeQuery([](void*, int* w, int* h) {
        *w = 640;
        *h = 480;
        return true;
    });
    int dummyWindow = 0;
    int16_t page = KVCreateImage(&dummyWindow, 2480, 3508, 300, 300, nullptr, 0);
    // Removed before the first assertion, since a failing ASSERT leaves the test at once and would
    // keep the query installed for later ones.
    setClientSizeQuery(nullptr);
    ASSERT_GT(page, 0);
    const ImageSlot& d = *usedSlot(usedSlot(page)->DisplaySlot);
    EXPECT_EQ(d.Width, 640);
    EXPECT_EQ(d.Height, 480);
    EXPECT_EQ(d.BitsPerPixel, 8);
    EXPECT_EQ(d.OwnerSlot, page);
    EXPECT_EQ(d.ZoomedWidth, 2480);
    EXPECT_EQ(d.ZoomedHeight, 3508);

    int16_t colour = KVCreateImage_Ext(nullptr, 50, 50, 300, 300, nullptr, 0, 8, 3);
    ASSERT_GT(colour, 0);
    EXPECT_EQ(usedSlot(usedSlot(colour)->DisplaySlot)->BitsPerPixel, 24);
    EXPECT_EQ(usedSlot(usedSlot(colour)->DisplaySlot)->Width, 1);
}

TEST(SharedTables, CountAndLevelTables) {
    EXPECT_EQ(bitReversalTable()[0x01], 0x80);
    // 0xC4 is 11000100, which reads 00100011 backwards, or 0x23.
    EXPECT_EQ(bitReversalTable()[0xC4], 0x23);
    // 0xF0 and 0x87 hold four adjacent zero bits; 0x55 alternates and has no two together.
    EXPECT_EQ(whiteRunTable()[0xF0], 1);
    EXPECT_EQ(whiteRunTable()[0x87], 1); // bits 3..6 clear
    EXPECT_EQ(whiteRunTable()[0x55], 0);
    // Table 0 counts only the top bit; a full byte counts 3 in table 2 and 8 in table 8.
    EXPECT_EQ(pixelCountTable(0)[0x80], 1);
    EXPECT_EQ(pixelCountTable(0)[0x7F], 0);
    EXPECT_EQ(pixelCountTable(2)[0xFF], 3);
    EXPECT_EQ(pixelCountTable(8)[0xFF], 8);
    // 1 of 4 black: L = 192 -> light gray; 2 of 4: 128 -> dark; 3 of 4: black.
    EXPECT_EQ(grayLevel(4, 0), 0);
    EXPECT_EQ(grayLevel(4, 1), 1);
    EXPECT_EQ(grayLevel(4, 2), 2);
    EXPECT_EQ(grayLevel(4, 3), 3);
    uint8_t* page = workAreaTablePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page - workArea(), 65536);
    // The page holds both kinds of table: here the count for 0xFF from table 2, then the level for
    // 2 of 4, at 65 entries a row.
    EXPECT_EQ(page[256 * 2 + 0xFF], 3);
    EXPECT_EQ(page[32000 + 65 * 4 + 2], 2);
}

} // namespace
