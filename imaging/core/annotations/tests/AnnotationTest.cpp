#include "imaging/core/annotations/ClampAnnotations.h"
#include "imaging/core/annotations/RotateAnnotations.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/tests/AnnotationBuilder.h"
#include "imaging/core/tests/CoreTestSupport.h"
#include "platform/bstr/BStr.h"
#include "platform/bytes/LittleEndian.h"

#include <array>
#include <cstring>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;

namespace {

using Rect = std::array<int16_t, 4>;

Rect rectOf(const std::string& block, int entry) {
    std::size_t at = 10;
    for (int i = 0; i < entry; ++i) {
        at += static_cast<uint16_t>(AnnotationBuilder::get(block, at));
    }
    return {AnnotationBuilder::get(block, at + 4), AnnotationBuilder::get(block, at + 6),
            AnnotationBuilder::get(block, at + 8), AnnotationBuilder::get(block, at + 10)};
}

std::string slotBlock(int16_t slot) {
    const ImageSlot& s = *usedSlot(slot);
    const uint8_t* b = globalLock(s.AnnotationBlock);
    return std::string(reinterpret_cast<const char*>(b), tvx::le::u16(b));
}

std::string get(int16_t slot) {
    tvx::BStrPtr s(KVGetAnnotations(slot));
    return s ? tvx::bstrBytes(s.get()) : std::string("<none>");
}

class AnnotationTest : public SlotTest {};

TEST_F(AnnotationTest, EmptyBlockIsStoredAndReadBack) {
    int16_t slot = makeBilevel(100, 100);
    std::string block = AnnotationBuilder().bytes();
    ASSERT_EQ(block.size(), 10u);
    ASSERT_EQ(KVSetAnnotations(slot, block.data()), 1);
    EXPECT_EQ(get(slot), block);
    char buffer[64] = {};
    EXPECT_EQ(KVGetAnnotations2(slot, buffer, 64), 10);
    EXPECT_EQ(KVGetAnnotations2(slot, buffer, 4), 4);
    EXPECT_EQ(KVGetAnnotations2(slot, buffer, 0), 0);
}

TEST_F(AnnotationTest, RefusedBlocksLeaveTheSlotWithout) {
    int16_t slot = makeBilevel(1000, 1000);
    std::string good = AnnotationBuilder().entry(3, 10, 10, 20, 20).bytes();
    std::string zeroLength = good;
    zeroLength[0] = zeroLength[1] = 0;
    std::string noMagic = good;
    noMagic[3] = 'X';
    std::string zeroEntry = good;
    zeroEntry[10] = zeroEntry[11] = 0;
    std::string pastBlock = good;
    pastBlock[10] = 100;
    std::string tooManyEntries = good;
    tooManyEntries[8] = 2;
    std::string negativeCount = good;
    negativeCount[9] = '\xFF';
    std::string shortPixelEdit = AnnotationBuilder().entry(17, 1, 1, 5, 5, "ab").bytes();
    struct Case {
        const char* what;
        const std::string* block;
        int16_t expected;
    } cases[] = {
        {"length 0", &zeroLength, rc::BadRecord},
        {"no ANNO", &noMagic, rc::BadRecord},
        {"entry of size 0", &zeroEntry, rc::BadRecord},
        {"entry past the block", &pastBlock, rc::BadRecord},
        {"more entries than bytes", &tooManyEntries, rc::BadRecord},
        {"negative count", &negativeCount, rc::BadRecord},
        {"pixel-edit entry without its anchors", &shortPixelEdit, rc::BadRecord},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(KVSetAnnotations(slot, good.data()), 1);
        EXPECT_EQ(KVSetAnnotations(slot, c.block->data()), c.expected) << c.what;
        EXPECT_EQ(usedSlot(slot)->AnnotationBlock, nullptr) << c.what;
    }
    ASSERT_EQ(KVSetAnnotations(slot, good.data()), 1);
    EXPECT_EQ(KVSetAnnotations(slot, nullptr), rc::BadArgument);
    EXPECT_EQ(usedSlot(slot)->AnnotationBlock, nullptr);
    EXPECT_EQ(get(slot), "<none>");
    EXPECT_EQ(KVSetAnnotations(0, good.data()), rc::BadSlot);
    EXPECT_EQ(get(40), "<none>");
}

TEST_F(AnnotationTest, BlockFollowsSlotOrientationAndReadsBackAtZero) {
    // The page was 1,000 x 2,000; at 90 degrees the slot is 2,000 x 1,000.
    int16_t slot = makeBilevel(2000, 1000);
    usedSlot(slot)->Orientation = 90;
    std::string block = AnnotationBuilder().entry(3, 10, 20, 110, 220).bytes();
    ASSERT_EQ(KVSetAnnotations(slot, block.data()), 1);
    EXPECT_EQ(rectOf(slotBlock(slot), 0), (Rect{1780, 10, 1980, 110}));
    EXPECT_EQ(get(slot), block);
    EXPECT_EQ(rectOf(slotBlock(slot), 0), (Rect{1780, 10, 1980, 110})); // reading changes nothing
}

TEST_F(AnnotationTest, HalfTurnKeepsLinePointOrderAndNormalisesBoxes) {
    int16_t slot = makeBilevel(1000, 2000);
    std::string block =
        AnnotationBuilder().entry(7, 110, 20, 10, 220).entry(3, 110, 20, 10, 220).bytes();
    ASSERT_EQ(KVSetAnnotations(slot, block.data()), 1);
    ASSERT_EQ(RotateAnnotations(slot, 180, 0, 0), 1);
    std::string turned = slotBlock(slot);
    EXPECT_EQ(rectOf(turned, 0), (Rect{990, 1780, 890, 1980}));
    EXPECT_EQ(rectOf(turned, 1), (Rect{890, 1780, 990, 1980}));
}

TEST_F(AnnotationTest, EveryPolylinePointTurnsAndTheShapeKeepsItsOrder) {
    int16_t slot = makeBilevel(1000, 2000);
    std::string points = AnnotationBuilder::points({300, 400, 500, 600});
    std::string block = AnnotationBuilder().entry(19, 100, 200, 150, 250, points).bytes();
    ASSERT_EQ(KVSetAnnotations(slot, block.data()), 1);
    ASSERT_EQ(RotateAnnotations(slot, 90, 0, 0), 1); // (x, y) -> (2000 - y, x)
    std::string turned = slotBlock(slot);
    EXPECT_EQ(rectOf(turned, 0), (Rect{1800, 100, 1750, 150}));
    EXPECT_EQ(AnnotationBuilder::get(turned, 22), 1600);
    EXPECT_EQ(AnnotationBuilder::get(turned, 24), 300);
    EXPECT_EQ(AnnotationBuilder::get(turned, 26), 1400);
    EXPECT_EQ(AnnotationBuilder::get(turned, 28), 500);
    // Turning on round the clock gives the block back.
    RotateAnnotations(slot, 270, 2000, 1000);
    EXPECT_EQ(slotBlock(slot), block);
}

TEST_F(AnnotationTest, PixelEditRegionCarriesItsAnchors) {
    int16_t slot = makeBilevel(1000, 2000);
    // Region 20 x 10 at (100, 50), moved there from its source at (10, 5).
    std::string data = AnnotationBuilder::points({100, 50, 10, 5}) + std::string(1, '\1');
    std::string block = AnnotationBuilder().entry(17, 100, 50, 120, 60, data).bytes();
    ASSERT_EQ(KVSetAnnotations(slot, block.data()), 1);
    ASSERT_EQ(RotateAnnotations(slot, 180, 0, 0), 1);
    std::string turned = slotBlock(slot);
    // B = (10, 5) turns with the box: 1000 - 30, 2000 - 15; A = B + (-90, -45).
    EXPECT_EQ(AnnotationBuilder::get(turned, 26), 970);
    EXPECT_EQ(AnnotationBuilder::get(turned, 28), 1985);
    EXPECT_EQ(AnnotationBuilder::get(turned, 22), 880);
    EXPECT_EQ(AnnotationBuilder::get(turned, 24), 1940);
    EXPECT_EQ(rectOf(turned, 0), (Rect{880, 1940, 900, 1950}));
    RotateAnnotations(slot, 180, 0, 0);
    EXPECT_EQ(slotBlock(slot), block);
}

TEST_F(AnnotationTest, EntriesOffThePageAreBroughtBack) {
    struct Case {
        uint16_t orientation;
        Rect expected;
    } cases[] = {
        {0, {0, 0, 200, 200}},
        {90, {799, 0, 999, 200}},
        {180, {799, 799, 999, 999}},
        {270, {0, 799, 200, 999}},
    };
    for (const Case& c : cases) {
        int16_t slot = makeBilevel(1000, 1000);
        usedSlot(slot)->Orientation = c.orientation;
        std::string block = AnnotationBuilder()
                                .entry(3, 500, 500, 400, 400) // inverted but on the page
                                .entry(4, -5, 10, 50, 60)
                                .bytes();
        ASSERT_EQ(KVSetAnnotations(slot, block.data()), 1);
        // Put the raw entries back untouched by the turn, then clamp.
        std::memcpy(globalLock(usedSlot(slot)->AnnotationBlock), block.data(), block.size());
        EXPECT_EQ(ClampAnnotationsToPage(slot), 1);
        std::string clamped = slotBlock(slot);
        EXPECT_EQ(rectOf(clamped, 0), (Rect{500, 500, 400, 400})) << c.orientation;
        EXPECT_EQ(rectOf(clamped, 1), c.expected) << c.orientation;
        EXPECT_EQ(ClampAnnotationsToPage(slot), 0);
        KVUnloadImage(slot);
    }
    int16_t small = makeBilevel(100, 50);
    std::string block = AnnotationBuilder().entry(3, -1, 0, 10, 10).bytes();
    ASSERT_EQ(KVSetAnnotations(small, block.data()), 1);
    EXPECT_EQ(rectOf(slotBlock(small), 0), (Rect{0, 0, 99, 49}));
    EXPECT_EQ(ClampAnnotationsToPage(0), 0);
}

TEST_F(AnnotationTest, WalkersStayInsideBlocksBuiltElsewhere) {
    // Blocks the viewer builds are not checked on the way in; a damaged one
    // is walked only as far as its memory goes.
    int16_t slot = makeBilevel(100, 100);
    usedSlot(slot)->Orientation = 90;
    std::string claimsMore = AnnotationBuilder().entry(3, 1, 2, 3, 4).bytes();
    claimsMore[0] = '\x7F';
    for (std::size_t bytes : {std::size_t{1}, std::size_t{6}, claimsMore.size()}) {
        GlobalMemory raw(bytes);
        std::memcpy(raw.data(), claimsMore.data(), bytes);
        globalFree(usedSlot(slot)->AnnotationBlock);
        usedSlot(slot)->AnnotationBlock = raw.release();
        EXPECT_EQ(RotateAnnotations(slot, 90, 0, 0), 1);
        ClampAnnotationsToPage(slot);
        tvx::BStrPtr back(KVGetAnnotations(slot));
        if (bytes < 10) {
            EXPECT_FALSE(back);
        } else {
            EXPECT_EQ(tvx_bstr_len(back.get()), bytes);
        }
    }
}

} // namespace
