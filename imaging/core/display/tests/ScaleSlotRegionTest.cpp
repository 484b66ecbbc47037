/*
 * Draws small synthetic pages through the region scaler, the thumbnail renderer and the bilevel
 * inversion, and checks single pixels whose values can be worked out by hand. The tests place
 * marks in chosen source cells, set the target's zoomed size and read the target back through its
 * rows. Several expectations depend on the stepping rule that makes the first column cell one
 * wider when the paint error starts at 0, so cell positions are shifted by one column.
 */
#include "imaging/core/display/ScaleSlotRegion.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/display/InvertBilevelSlot.h"
#include "imaging/core/display/RenderMinipic.h"
#include "imaging/core/tests/CoreTestSupport.h"

#include <cstring>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;

namespace {

class ScaleTest : public SlotTest {
  protected:
    // A display slot of w x h for `page` at the given zoomed size.
    int16_t display(int16_t page, int w, int h, int zw, int zh) {
        // Slot size and zoomed size are independent: a 100 x 10 slot can show the corner of a page
        // zoomed to 1240 x 1754.
        int16_t d = AllocGraySlot(w, h, 8, page, 0);
        usedSlot(d)->ZoomedWidth = static_cast<uint16_t>(zw);
        usedSlot(d)->ZoomedHeight = static_cast<uint16_t>(zh);
        return d;
    }
    // One byte per pixel, so this suits gray targets only; colour rows are indexed by the tests
    // themselves.
    static uint8_t at(int16_t slot, int x, int y) { return slotRowFromTop(*usedSlot(slot), y)[x]; }
};

TEST_F(ScaleTest, MildReductionCountsBlackPixelsPerCell) {
    int16_t page = makeBilevel(2480, 3508);
    // Cell 10 of row 1 covers columns 21-22 of rows 2-3 (the first cell of a
    // row is one column wider).
    setBilevelPixel(page, 21, 2, true);
    setBilevelPixel(page, 22, 2, true);
    // Three of the cell's four pixels are now black: 255 * 3 / 4 = 191 leaves 64, which is below
    // 127 and gives level 3.
    setBilevelPixel(page, 21, 3, true);
    setBilevelPixel(page, 23, 2, true); // cell 11: one of four
    setBilevelPixel(page, 25, 2, true); // cell 12: two of four
    setBilevelPixel(page, 26, 3, true);
    int16_t d = display(page, 100, 10, 1240, 1754);
    ASSERT_EQ(ScaleSlotRegion(d, page, 0, 0, 100, 10, 0), 1);
    EXPECT_EQ(at(d, 10, 1), 3);
    EXPECT_EQ(at(d, 11, 1), 1);
    EXPECT_EQ(at(d, 12, 1), 2);
    EXPECT_EQ(at(d, 13, 1), 0);
    EXPECT_EQ(usedSlot(page)->DisplayDirty, 0);
    // All ten rows show page content, so the mark stands one past row 9.
    EXPECT_EQ(usedSlot(d)->DisplayRowsReady, 10);
}

TEST_F(ScaleTest, StrongReductionGivesLevelsUpToFour) {
    int16_t page = makeBilevel(2480, 3508);
    const ImageSlot& s = *usedSlot(page);
    for (int y = 0; y < 40; ++y) { // a black band over the first 40 rows
        std::memset(slotRowFromTop(s, y), 0xFF, s.PackedRowBytes);
    }
    setBilevelPixel(page, 1000, 1000, true); // one lone pixel
    int16_t d = display(page, 248, 351, 248, 350);
    ASSERT_EQ(ScaleSlotRegion(d, page, 0, 0, 248, 351, 0), 1);
    // Columns 501-510 of rows 11-20 are all black: 100 / 26 + 1 = 4.
    EXPECT_EQ(at(d, 50, 1), 4);
    // Cell 99 covers columns 991-1000 and row 99 covers rows 993-1002, so the lone pixel falls
    // into their crossing and is enough for level 1.
    EXPECT_EQ(at(d, 99, 99), 1);
    EXPECT_EQ(at(d, 50, 200), 0);
    // Past the page's last row: the black background, or white for print.
    EXPECT_EQ(at(d, 50, 350), 3);
    ASSERT_EQ(ScaleSlotRegion(d, page, 0, 0, 248, 351, 1), 1);
    EXPECT_EQ(at(d, 50, 350), 0);
}

TEST_F(ScaleTest, RowsNotYetDeliveredShowTheBackground) {
    int16_t page = makeBilevel(100, 100);
    // The slot has its full height, but only rows 0 to 39 count as delivered.
    usedSlot(page)->RowsAppended = 40;
    int16_t d = display(page, 100, 100, 100, 100);
    ASSERT_EQ(ScaleSlotRegion(d, page, 0, 0, 100, 100, 0), 1);
    EXPECT_EQ(at(d, 50, 39), 0);
    EXPECT_EQ(at(d, 50, 40), 3);
    EXPECT_EQ(usedSlot(d)->DisplayRowsReady, 40);
}

TEST_F(ScaleTest, DoubledRowsAreReadOnce) {
    // 200 x 100 dpi: each scanned row is held twice; stored row 1 of each
    // pair is never read, so a mark there does not show.
    int16_t page = KVCreateImage(nullptr, 64, 50, 200, 100, nullptr, 0);
    ASSERT_EQ(usedSlot(page)->Height, 100);
    setBilevelPixel(page, 10, 1, true);
    setBilevelPixel(page, 20, 4, true);
    int16_t d = display(page, 32, 50, 32, 50);
    ASSERT_EQ(ScaleSlotRegion(d, page, 0, 0, 32, 50, 0), 1);
    EXPECT_EQ(at(d, 4, 0), 0); // columns 9-10 of stored row 0 only
    EXPECT_NE(at(d, 9, 2), 0); // stored row 4, columns 19-20
}

TEST_F(ScaleTest, ArgumentChecks) {
    int16_t page = makeBilevel(10, 10);
    int16_t d = display(page, 10, 10, 10, 10);
    // Slot 0 and slot 33 lie just outside the valid range 1..32.
    EXPECT_EQ(ScaleSlotRegion(d, 0, 0, 0, 10, 10, 0), rc::BadSlot);
    EXPECT_EQ(ScaleSlotRegion(33, page, 0, 0, 10, 10, 0), rc::BadSlot);
    EXPECT_EQ(ScaleSlotRegion(d, page, 0, 0, 0, 10, 0), rc::BadRecord);
    // A zoomed width of 0 must be turned down before the column stepping divides by it.
    usedSlot(d)->ZoomedWidth = 0;
    EXPECT_EQ(ScaleSlotRegion(d, page, 0, 0, 10, 10, 0), rc::BadRecord);
}

TEST_F(ScaleTest, ThumbnailOfAWidePageHasItsFrame) {
    int16_t page = makeBilevel(900, 300);
    ASSERT_EQ(RenderMinipic(page), 1);
    int16_t t = usedSlot(page)->ThumbnailSlot;
    ASSERT_GT(t, 0);
    EXPECT_EQ(usedSlot(t)->ZoomedWidth, 112);
    // 300 * 112 / 900 = 37, so the bottom line is row 36 and the surroundings begin at row 37.
    EXPECT_EQ(usedSlot(t)->ZoomedHeight, 37);
    EXPECT_EQ(at(t, 5, 5), 0);
    EXPECT_EQ(at(t, 111, 5), 3);
    EXPECT_EQ(at(t, 5, 36), 3);
    EXPECT_EQ(at(t, 5, 37), 1);
    EXPECT_EQ(at(t, 5, 158), 1);

    int16_t tall = makeBilevel(300, 900);
    ASSERT_EQ(RenderMinipic(tall), 1);
    int16_t t2 = usedSlot(tall)->ThumbnailSlot;
    // Full width would need 336 rows, so the height of 159 decides: 300 * 159 / 900 = 53, with the
    // right line in column 52.
    EXPECT_EQ(usedSlot(t2)->ZoomedWidth, 53);
    EXPECT_EQ(at(t2, 52, 10), 3);
    EXPECT_EQ(at(t2, 53, 10), 1);
    EXPECT_EQ(at(t2, 10, 158), 3);
}

TEST_F(ScaleTest, ThumbnailIgnoresTheViewersScrollPosition) {
    int16_t page = makeBilevel(1000, 1400);
    fillNoise(page, 5);
    ASSERT_EQ(RenderMinipic(page), 1);
    // The second run draws into the same thumbnail slot, as the page already has one, so this
    // reference serves for both results.
    const ImageSlot& t = *usedSlot(usedSlot(page)->ThumbnailSlot);
    // Rows are stored bottom up: row 158 has the lowest address, and the range up to the end of
    // row 0 takes in the whole picture.
    std::vector<uint8_t> first(slotRowFromTop(t, 158), slotRowFromTop(t, 0) + t.Stride);
    usedSlot(page)->PaintSourceX = 300;
    usedSlot(page)->PaintErrorX = -77;
    usedSlot(page)->PaintErrorY = 55;
    ASSERT_EQ(RenderMinipic(page), 1);
    std::vector<uint8_t> second(slotRowFromTop(t, 158), slotRowFromTop(t, 0) + t.Stride);
    EXPECT_EQ(first, second);
    // The scroll position must also be back in place after the run, not merely be ignored during
    // it.
    EXPECT_EQ(usedSlot(page)->PaintSourceX, 300);
    EXPECT_EQ(usedSlot(page)->PaintErrorX, -77);
}

TEST_F(ScaleTest, NarrowColourPageIsEnlargedInItsThumbnail) {
    int16_t page = makeColour(80, 100);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 80; ++x) {
            uint8_t* p = colourPixel(page, x, y);
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 7;
        }
    }
    ASSERT_EQ(RenderMinipic(page), 1);
    const ImageSlot& t = *usedSlot(usedSlot(page)->ThumbnailSlot);
    ASSERT_EQ(t.BitsPerPixel, 24);
    EXPECT_EQ(t.ZoomedWidth, 112);
    // 100 * 112 / 80 = 140 rows, which fits below the limit of 159.
    EXPECT_EQ(t.ZoomedHeight, 140 > 159 ? 159 : 140);
    const uint8_t* px = slotRowFromTop(t, 70) + 3 * 56; // page point (40, 50)
    EXPECT_EQ(px[0], 40);
    EXPECT_EQ(px[1], 50);
    EXPECT_EQ(px[2], 7);
    // Row 150 lies below the 140 rows of the page area and shows the light gray surroundings.
    const uint8_t* outside = slotRowFromTop(t, 150);
    EXPECT_EQ(outside[0], 170);
}

TEST_F(ScaleTest, ColourAreaAverage) {
    int16_t page = makeColour(4, 2);
    for (int x = 0; x < 4; ++x) {
        colourPixel(page, x, 0)[1] = static_cast<uint8_t>(x < 2 ? 100 : 0);
        colourPixel(page, x, 1)[1] = static_cast<uint8_t>(x < 2 ? 200 : 0);
    }
    int16_t d = AllocImageSlot(2, 1, 8, 3, page, 0);
    usedSlot(d)->ZoomedWidth = 2;
    usedSlot(d)->ZoomedHeight = 1;
    // The first cell holds 2 x 100, 2 x 200 and two zeros: 600 over 6 pixels is 100. The second is
    // cut to one column by the page edge.
    ASSERT_EQ(ScaleSlotRegion(d, page, 0, 0, 2, 1, 0), 1);
    // The first cell takes three columns, the second one.
    EXPECT_EQ(slotRowFromTop(*usedSlot(d), 0)[1], 100);
    // Byte 4 is the middle channel of the second pixel, at three bytes a pixel.
    EXPECT_EQ(slotRowFromTop(*usedSlot(d), 0)[4], 0);
}

TEST_F(ScaleTest, InvertingTouchesOnlyBilevelSlots) {
    int16_t page = makeBilevel(16, 2);
    setBilevelPixel(page, 0, 0, true);
    ASSERT_EQ(InvertBilevelSlot(page), 1);
    EXPECT_FALSE(bilevelPixel(page, 0, 0));
    EXPECT_TRUE(bilevelPixel(page, 1, 0));
    // The last pixel of the last row shows that the inversion runs to the end of the picture.
    EXPECT_TRUE(bilevelPixel(page, 15, 1));
    int16_t gray = AllocGraySlot(4, 4, 8, 0, 0);
    slotRowFromTop(*usedSlot(gray), 0)[0] = 9;
    EXPECT_EQ(InvertBilevelSlot(gray), 1);
    // An 8-bit slot reports success yet keeps its value.
    EXPECT_EQ(slotRowFromTop(*usedSlot(gray), 0)[0], 9);
}

} // namespace
