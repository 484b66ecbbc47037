/*
 * Checks the zoom limits, the paint position mapping, the scroll hints, the reduction mode and the
 * layout of the information record. All tests but the record one start from pageWithDisplay, which
 * gives the page a display slot of known visible size at 1:1 zoom, and then read the fields of
 * both slots after a call. Where DisplayDirty is the point of a test, it is cleared first, so that
 * a flag left by the setup cannot decide the result.
 */
#include "imaging/core/view/ViewState.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/tests/CoreTestSupport.h"
#include "platform/bytes/LittleEndian.h"

#include <cstring>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;

namespace {

class ViewStateTest : public SlotTest {
  protected:
    // A page with a display slot of the given visible size.
    int16_t pageWithDisplay(int w, int h, int visibleWidth, int visibleHeight) {
        int16_t page = makeBilevel(w, h);
        ImageSlot& s = *usedSlot(page);
        // The page's present display slot is released before its number is overwritten; otherwise
        // it would stay in use with nothing pointing to it.
        FreeImageSlot(s.DisplaySlot, true);
        s.DisplaySlot = AllocGraySlot(visibleWidth, visibleHeight, 8, page, 0);
        usedSlot(s.DisplaySlot)->ZoomedWidth = static_cast<uint16_t>(w);
        usedSlot(s.DisplaySlot)->ZoomedHeight = static_cast<uint16_t>(h);
        return page;
    }
    // Looks the slot up anew on each call, so no reference is kept across calls that change the
    // slots.
    ImageSlot& display(int16_t page) { return *usedSlot(usedSlot(page)->DisplaySlot); }
};

TEST_F(ViewStateTest, ZoomIsClampedBetweenOneToOneAndOneTo128) {
    int16_t page = pageWithDisplay(1000, 2000, 400, 300);
    struct Case {
        uint32_t w, h, zw, zh;
    } cases[] = {{0, 0, 1, 1}, {5, 5, 7, 15}, {5000, 5000, 1000, 2000}, {500, 700, 500, 700}};
    // Each case differs from the one before in both sizes, so DisplayDirty must be set every time.
    // The second gives the floor: 1000 / 128 = 7 and 2000 / 128 = 15.
    for (const Case& c : cases) {
        usedSlot(page)->DisplayDirty = 0;
        ASSERT_EQ(KVSetZoom(page, c.w, c.h), 1);
        EXPECT_EQ(display(page).ZoomedWidth, c.zw);
        EXPECT_EQ(display(page).ZoomedHeight, c.zh);
        EXPECT_EQ(usedSlot(page)->DisplayDirty, 1);
    }
    usedSlot(page)->DisplayDirty = 0;
    KVSetZoom(page, 500, 700);
    EXPECT_EQ(usedSlot(page)->DisplayDirty, 0);
    EXPECT_EQ(KVSetZoom(0, 1, 1), rc::BadSlot);
}

TEST_F(ViewStateTest, PaintPositionMapsToSourceColumnsAndRows) {
    int16_t page = pageWithDisplay(1000, 1000, 400, 300);
    ASSERT_EQ(KVSetPaintPos(page, 10, 10), 1);
    // The column runs one ahead of the row, and the error of -1000, one page width, accounts for
    // it. Column and error therefore belong together.
    EXPECT_EQ(usedSlot(page)->PaintSourceX, 11);
    EXPECT_EQ(usedSlot(page)->PaintErrorX, -1000);
    EXPECT_EQ(usedSlot(page)->PaintSourceY, 10);
    EXPECT_EQ(usedSlot(page)->PaintErrorY, 0);
    // At half size every step takes two columns or rows.
    KVSetZoom(page, 500, 500);
    EXPECT_EQ(usedSlot(page)->PaintSourceY, 20);
    EXPECT_EQ(usedSlot(page)->PaintSourceX, 21);
}

TEST_F(ViewStateTest, SmallScrollsSetHintsLargeOnesDirty) {
    int16_t page = pageWithDisplay(2000, 3000, 400, 300);
    usedSlot(page)->DisplayDirty = 0;
    KVSetPaintPos(page, 100, 0);
    EXPECT_EQ(usedSlot(page)->ScrollXPending, 1);
    EXPECT_EQ(usedSlot(page)->DisplayDirty, 0);
    // The visible height is 300, so a distance of 299 still leaves one row in common. At 300
    // nothing overlaps, although that step is just one row from the last position, because the
    // distance counts from RenderedPaintY.
    KVSetPaintPos(page, 100, 299);
    EXPECT_EQ(usedSlot(page)->ScrollYPending, 1);
    KVSetPaintPos(page, 100, 300);
    EXPECT_EQ(usedSlot(page)->DisplayDirty, 1);
}

TEST_F(ViewStateTest, HalfTurnKeepsTheSamePartInView) {
    int16_t page = pageWithDisplay(1000, 1400, 400, 300);
    ASSERT_EQ(KVSetOrientation(page, 180), 1);
    // From paint position 0, 0 the half turn gives 1000 - 400 = 600 and 1400 - 300 = 1100.
    EXPECT_EQ(usedSlot(page)->PaintX, 600);
    EXPECT_EQ(usedSlot(page)->PaintY, 1100);
    EXPECT_EQ(usedSlot(page)->DisplayDirty, 1);
    ASSERT_EQ(KVSetOrientation(page, 270), 1); // a quarter turn keeps the centre
    EXPECT_EQ(display(page).ZoomedWidth, 1400);
    EXPECT_EQ(display(page).ZoomedHeight, 1000);
    EXPECT_EQ(usedSlot(page)->PaintX, 0); // 1400 - 1100 - 200 - 150 is below 0
    // The old x of 600 plus half the width, 200, less half the height, 150.
    EXPECT_EQ(usedSlot(page)->PaintY, 650);
}

TEST_F(ViewStateTest, ReductionModeChangeMarksTheDisplayForRebuilding) {
    int16_t page = pageWithDisplay(100, 100, 40, 30);
    usedSlot(page)->DisplayDirty = 0;
    // The page is in mode 0 already, so the display width must stay at 40.
    ASSERT_EQ(SetDisplayReduction(page, 0), 1);
    EXPECT_EQ(display(page).Width, 40);
    ASSERT_EQ(SetDisplayReduction(page, 2), 1);
    EXPECT_EQ(usedSlot(page)->ReductionMode, 2);
    EXPECT_EQ(display(page).Width, 41);
    EXPECT_EQ(usedSlot(page)->DisplayDirty, 1);
    EXPECT_EQ(SetDisplayReduction(0, 1), rc::BadSlot);
}

TEST_F(ViewStateTest, ImageInfoRecordLayout) {
    int16_t page = KVCreateImage(nullptr, 1728, 1100, 200, 100, nullptr, 0);
    ImageSlot& s = *usedSlot(page);
    s.ImageBytes = 5000;
    s.FileBytes = 7777;
    s.TypeAsCreated = 475;
    std::strcpy(s.FileName, "a.tif");
    s.PaintX = 3;
    // Larger than the record and filled with a marker, so that a write past byte 301 would show.
    std::vector<uint8_t> r(310, 0xEE);
    ASSERT_EQ(KVImageInfo(page, r.data()), 1);
    EXPECT_EQ(tvx::le::u32(&r[0]), 3u);
    EXPECT_EQ(tvx::le::u32(&r[8]), 1728u);
    EXPECT_EQ(tvx::le::u32(&r[12]), 2200u);
    EXPECT_EQ(tvx::le::u32(&r[16]), 7777u);
    // The recorded ImageBytes of 5000 takes precedence over stride times height before it is
    // halved.
    EXPECT_EQ(tvx::le::u32(&r[20]), 2500u); // doubled rows: half
    EXPECT_EQ(tvx::le::u16(&r[24]), 1);
    EXPECT_EQ(tvx::le::u16(&r[26]), 10);
    EXPECT_EQ(tvx::le::u32(&r[28]), 1728u);
    EXPECT_EQ(tvx::le::u32(&r[32]), 2200u);
    EXPECT_EQ(tvx::le::u16(&r[36]), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&r[40]), 7), "a.tif  ");
    EXPECT_EQ(r[295], ' ');
    EXPECT_EQ(tvx::le::u16(&r[296]), 200);
    EXPECT_EQ(tvx::le::u16(&r[298]), 100);
    EXPECT_EQ(tvx::le::u16(&r[300]), 0);
    EXPECT_EQ(r[302], 0xEE); // nothing past the record
    s.TypeAsCreated = 260;
    KVImageInfo(page, r.data());
    EXPECT_EQ(tvx::le::u16(&r[26]), 4);
    EXPECT_EQ(KVImageInfo(33, r.data()), rc::BadSlot);
}

} // namespace
