/*
 * Checks the slot operations on small slots whose bytes are set by hand, so that the expected
 * results can be worked out bit by bit. Combining and trimming are called directly, while the
 * bilevel copy, duplication and the test patterns go through the library's BWImageCopy,
 * KVDuplicateImage and KVTestpatternFill. Results are mostly read back from the slot record and
 * its rows, counted from the top. Refused calls are covered too, with checks in places that they
 * leave the pixels or the number of used slots as they were.
 */
#include "imaging/core/slotops/SlotOperations.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/tests/AnnotationBuilder.h"
#include "imaging/core/tests/CoreTestSupport.h"

#include <cstring>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;

namespace {

class SlotOperationsTest : public SlotTest {};

TEST_F(SlotOperationsTest, BilevelCopyThresholdsTheSumOfTheSamples) {
    int16_t colour = makeColour(3, 1);
    std::memcpy(colourPixel(colour, 0, 0), "\x80\x80\x80", 3); // sum 384: white
    std::memcpy(colourPixel(colour, 1, 0), "\x7F\x80\x80", 3); // sum 383: black
    std::memcpy(colourPixel(colour, 2, 0), "\x00\x00\x00", 3);
    usedSlot(colour)->Orientation = 180;
    int16_t bw = BWImageCopy(colour);
    ASSERT_GT(bw, 0);
    EXPECT_FALSE(bilevelPixel(bw, 0, 0));
    EXPECT_TRUE(bilevelPixel(bw, 1, 0));
    EXPECT_TRUE(bilevelPixel(bw, 2, 0));
    // 0x60 is 01100000: pixel 0 white, pixels 1 and 2 black.
    EXPECT_EQ(slotRowFromTop(*usedSlot(bw), 0)[0], 0x60); // no bits beyond the width
    EXPECT_EQ(usedSlot(bw)->Orientation, 180);
    EXPECT_EQ(usedSlot(bw)->RowsAppended, 1);
    EXPECT_EQ(BWImageCopy(makeBilevel(4, 4)), rc::BadArgument);
    // A grey slot is refused like a bilevel one; only 24 bits per pixel will do.
    EXPECT_EQ(BWImageCopy(AllocGraySlot(4, 4, 8, 0, 0)), rc::BadArgument);
    EXPECT_EQ(BWImageCopy(0), rc::BadSlot);
}

TEST_F(SlotOperationsTest, DuplicateKeepsPixelsAndAttachments) {
    // 1100 rows at 200 x 100 dpi are held as 2200. The duplicate must have 2200 as well, not 4400
    // from doubling twice.
    int16_t page = KVCreateImage(nullptr, 1728, 1100, 200, 100, nullptr, 4);
    ImageSlot& s = *usedSlot(page);
    ASSERT_EQ(s.Height, 2200);
    fillNoise(page, 4);
    s.RowsAppended = s.Height; // as a loaded page
    std::string block = AnnotationBuilder().entry(3, 1, 2, 3, 4).bytes();
    ASSERT_EQ(KVSetAnnotations(page, block.data()), 1);
    s.Orientation = 90;
    std::strcpy(s.FileName, "00000001.TIF");
    s.NotePage = 1;
    int16_t copy = KVDuplicateImage(page);
    ASSERT_GT(copy, 0);
    const ImageSlot& c = *usedSlot(copy);
    EXPECT_EQ(c.Height, 2200);
    EXPECT_EQ(c.Type, s.Type);
    EXPECT_EQ(c.Orientation, 90);
    EXPECT_STREQ(c.FileName, "00000001.TIF");
    EXPECT_EQ(c.NotePage, 1);
    // Equal bytes in separate memory: freeing one slot must not take the block from the other.
    EXPECT_NE(c.AnnotationBlock, s.AnnotationBlock);
    EXPECT_EQ(
        0, std::memcmp(globalLock(c.AnnotationBlock), globalLock(s.AnnotationBlock), block.size()));
    EXPECT_EQ(0,
              std::memcmp(slotPixels(c), slotPixels(s), static_cast<std::size_t>(s.Stride) * 2200));
    EXPECT_EQ(KVDuplicateImage(0), rc::BadSlot);

    globalFailAfter(2); // pixels and display slot, then the annotation copy fails
    int before = usedSlotCount();
    EXPECT_EQ(KVDuplicateImage(page), rc::NoMemory);
    // An unchanged count shows that the half-made copy was freed.
    EXPECT_EQ(usedSlotCount(), before);
}

TEST_F(SlotOperationsTest, CombineWorksOnTheTopRowsOnly) {
    int16_t target = makeBilevel(32, 300);
    int16_t source = makeBilevel(32, 100);
    // 32 pixels fill exactly 4 bytes, so the rows have no padding.
    std::memset(slotPixels(*usedSlot(source)), 0x0F, 4 * 100);
    std::memset(slotPixels(*usedSlot(target)), 0x3C, 4 * 300);
    ASSERT_EQ(CombineImages(target, source, 15), 1);
    // 0x3C OR 0x0F = 0x3F. Rows 99 and 100 below are the two sides of the border where the source
    // ends.
    EXPECT_EQ(slotRowFromTop(*usedSlot(target), 0)[0], 0x3F);
    EXPECT_EQ(slotRowFromTop(*usedSlot(target), 99)[3], 0x3F);
    EXPECT_EQ(slotRowFromTop(*usedSlot(target), 100)[0], 0x3C);
    ASSERT_EQ(CombineImages(target, source, 3), 1);
    // This builds on the OR before it: 0x3F AND 0x0F = 0x0F.
    EXPECT_EQ(slotRowFromTop(*usedSlot(target), 0)[0], 0x0F);
    EXPECT_EQ(CombineImages(target, source, 7), rc::BadArgument);
    EXPECT_EQ(slotRowFromTop(*usedSlot(target), 0)[0], 0x0F);
    EXPECT_EQ(CombineImages(source, target, 13), rc::BadArgument); // source higher

    int16_t colourTarget = makeColour(4, 2);
    int16_t colourSource = makeColour(4, 1);
    std::memset(slotRowFromTop(*usedSlot(colourTarget), 0), 0xF0, 12);
    std::memset(slotRowFromTop(*usedSlot(colourSource), 0), 0x0F, 12);
    ASSERT_EQ(CombineImages(colourTarget, colourSource, 15), 1);
    // An OR of 0xF0 and 0x0F would give 0xFF, so 0x0F shows that the colour row was copied.
    EXPECT_EQ(slotRowFromTop(*usedSlot(colourTarget), 0)[5], 0x0F);
}

TEST_F(SlotOperationsTest, TestPatterns) {
    int16_t bw = makeBilevel(16, 3);
    ASSERT_EQ(KVTestpatternFill(bw, 2, 50), 1);
    EXPECT_EQ(slotRowFromTop(*usedSlot(bw), 0)[0], 0xAA);
    EXPECT_EQ(slotRowFromTop(*usedSlot(bw), 1)[1], 0x55);
    ASSERT_EQ(KVTestpatternFill(bw, 3, 0), 1);
    EXPECT_EQ(slotRowFromTop(*usedSlot(bw), 0)[0], 0x7F);
    EXPECT_EQ(slotRowFromTop(*usedSlot(bw), 1)[0], 0x00);
    ASSERT_EQ(KVTestpatternFill(bw, 4, 0), 1);
    EXPECT_EQ(slotRowFromTop(*usedSlot(bw), 0)[0], 0x00);
    EXPECT_EQ(slotRowFromTop(*usedSlot(bw), 2)[1], 0x01);
    EXPECT_EQ(KVTestpatternFill(bw, 1, 0), rc::DepthMismatch);
    // Cleared by hand, so that the check after the next call sees a flag set by that call.
    usedSlot(bw)->DisplayDirty = 0;
    EXPECT_EQ(KVTestpatternFill(bw, 7, 0), 1);
    // The row still holds pattern 4: the unknown pattern 7 succeeds without drawing.
    EXPECT_EQ(slotRowFromTop(*usedSlot(bw), 2)[1], 0x01);
    EXPECT_EQ(usedSlot(bw)->DisplayDirty, 1);

    // A width of 19 makes bands of 2 pixels over columns 0 to 15; columns 16 to 18 lie beyond
    // them.
    int16_t colour = makeColour(19, 300);
    EXPECT_EQ(KVTestpatternFill(colour, 2, 50), rc::DepthMismatch);
    ASSERT_EQ(KVTestpatternFill(colour, 1, 0), 1);
    EXPECT_EQ(colourPixel(colour, 0, 0)[0], 0);        // band 0, row 0: black
    EXPECT_EQ(colourPixel(colour, 2, 20)[1], 255);     // band 1, row 20: white
    const uint8_t* blue = colourPixel(colour, 4, 100); // band 2: blue ramp
    EXPECT_EQ(blue[0], 100);
    EXPECT_EQ(blue[2], 0);
    EXPECT_EQ(colourPixel(colour, 10, 7)[0], 7);   // band 5: grey ramp
    EXPECT_EQ(colourPixel(colour, 18, 5)[1], 255); // beyond the bands: white
}

TEST_F(SlotOperationsTest, TrimKeepsTheRowsThatArrived) {
    int16_t slot = makeBilevel(16, 3000);
    for (int y = 0; y < 3000; ++y) {
        // The row number modulo 256 marks each row, so rows moved to the wrong place are noticed.
        slotRowFromTop(*usedSlot(slot), y)[0] = static_cast<uint8_t>(y);
    }
    usedSlot(slot)->RowsAppended = 1200;
    usedSlot(slot)->GeometryChanged = 0;
    ASSERT_EQ(TrimToPresentRows(slot), 1);
    const ImageSlot& s = *usedSlot(slot);
    EXPECT_EQ(s.Height, 1200);
    EXPECT_EQ(s.GeometryChanged, 1);
    for (int y = 0; y < 1200; ++y) {
        ASSERT_EQ(slotRowFromTop(s, y)[0], static_cast<uint8_t>(y));
    }
    // 1200 is 0x04B0, so the lowest byte of the height in the bitmap header is 0xB0.
    EXPECT_EQ(globalLock(s.Segments[0])[8], 1200 & 0xFF);
    // All rows are present now, so a second call changes nothing.
    EXPECT_EQ(TrimToPresentRows(slot), 1);
    EXPECT_EQ(usedSlot(slot)->Height, 1200);
}

} // namespace
