#include "imaging/core/filters/NeighbourhoodFilter.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/tests/CoreTestSupport.h"

#include <cstring>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;

namespace {

class NeighbourhoodFilterTest : public SlotTest {};

TEST_F(NeighbourhoodFilterTest, IsolatedPixelRuleKeepsSpecksAndClearsSolidAreas) {
    int16_t slot = makeBilevel(32, 12);
    setBilevelPixel(slot, 3, 3, true);
    for (int y = 5; y < 8; ++y) {
        for (int x = 10; x < 13; ++x) {
            setBilevelPixel(slot, x, y, true);
        }
    }
    setBilevelPixel(slot, 20, 0, true);  // top row: never computed
    setBilevelPixel(slot, 20, 11, true); // bottom row: never computed
    ASSERT_EQ(Do_Filter(slot, filters::kIsolatedPixel.data()), 0);
    EXPECT_TRUE(bilevelPixel(slot, 3, 3));
    for (int y = 5; y < 8; ++y) {
        for (int x = 10; x < 13; ++x) {
            EXPECT_FALSE(bilevelPixel(slot, x, y)) << x << "," << y;
        }
    }
    EXPECT_TRUE(bilevelPixel(slot, 20, 0));
    EXPECT_TRUE(bilevelPixel(slot, 20, 11));
    EXPECT_EQ(usedSlot(slot)->DisplayDirty, 1);
}

TEST_F(NeighbourhoodFilterTest, IdentityRuleKeepsEveryPixel) {
    int16_t slot = makeBilevel(64, 40);
    fillNoise(slot, 7);
    const ImageSlot& s = *usedSlot(slot);
    std::vector<uint8_t> before(slotPixels(s), slotPixels(s) + s.Height * s.Stride);
    const int16_t identity[10] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    ASSERT_EQ(Do_Filter(slot, identity), 0);
    EXPECT_EQ(std::memcmp(before.data(), slotPixels(s), before.size()), 0);
}

TEST_F(NeighbourhoodFilterTest, MajorityRuleFillsAHoleAndUsesOriginalNeighbours) {
    // Black when fewer than 4 of the 9 positions are white: a white pixel in
    // a black field turns black; the computed rows must not feed the rows
    // below them.
    int16_t slot = makeBilevel(16, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 16; ++x) {
            setBilevelPixel(slot, x, y, true);
        }
    }
    setBilevelPixel(slot, 5, 2, false);
    setBilevelPixel(slot, 9, 2, false);
    setBilevelPixel(slot, 9, 3, false);
    setBilevelPixel(slot, 10, 3, false);
    const int16_t majority[10] = {4, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_EQ(Do_Filter(slot, majority), 0);
    EXPECT_TRUE(bilevelPixel(slot, 5, 2));
    EXPECT_TRUE(bilevelPixel(slot, 9, 2)); // 3 white around (9,2): black
    EXPECT_TRUE(bilevelPixel(slot, 10, 3));
}

TEST_F(NeighbourhoodFilterTest, RefusalsAndOtherDepths) {
    const int16_t p[10] = {};
    EXPECT_EQ(Do_Filter(0, p), -1);
    EXPECT_EQ(Do_Filter(33, p), -1);
    int16_t colour = makeColour(8, 8);
    std::memset(colourPixel(colour, 0, 3), 0x42, 3);
    EXPECT_EQ(Do_Filter(colour, filters::kIsolatedPixel.data()), 0);
    EXPECT_EQ(colourPixel(colour, 0, 3)[0], 0x42);
    EXPECT_EQ(KVNoiseTest(colour), rc::BadSlot);
    EXPECT_EQ(KVNoiseTest(5), rc::BadSlot);
    EXPECT_EQ(KVNoiseTest(0), rc::BadSlot);
}

TEST_F(NeighbourhoodFilterTest, NoiseTestRoundsTheShareOfSpecks) {
    struct Case {
        int specks;
        int16_t percent;
    } cases[] = {{0, 0}, {5, 0}, {50, 1}, {149, 1}, {150, 2}};
    for (const Case& c : cases) {
        int16_t slot = makeBilevel(100, 100);
        for (int i = 0; i < c.specks; ++i) {
            setBilevelPixel(slot, 2 + (i % 24) * 4, 2 + (i / 24) * 4, true);
        }
        EXPECT_EQ(KVNoiseTest(slot), c.percent) << c.specks;
        // Counting leaves the page as it was.
        if (c.specks > 0) {
            EXPECT_TRUE(bilevelPixel(slot, 2, 2));
        }
        KVUnloadImage(slot);
    }
    // A solid block holds no speck.
    int16_t solid = makeBilevel(100, 100);
    for (int y = 10; y < 20; ++y) {
        for (int x = 10; x < 20; ++x) {
            setBilevelPixel(solid, x, y, true);
        }
    }
    EXPECT_EQ(KVNoiseTest(solid), 0);
    EXPECT_EQ(KVNoiseTest(makeBilevel(3, 3)), 0); // fewer than 10 pixels
}

TEST_F(NeighbourhoodFilterTest, DoubledRowsAreFilteredOnEveryOtherRow) {
    // 200 x 100 dpi: each scanned row is held twice. A speck that is one
    // scanned row high sits on stored rows 4 and 5.
    int16_t slot = makeBilevel(32, 10, 200, 100);
    ASSERT_EQ(usedSlot(slot)->Height, 20);
    for (int y : {4, 5}) {
        setBilevelPixel(slot, 8, y, true);
    }
    for (int y : {10, 11}) {
        for (int x = 15; x < 18; ++x) {
            setBilevelPixel(slot, x, y, true);
        }
    }
    // The neighbourhood of stored row 4 is rows 2, 4 and 6: the speck is
    // isolated and stays; the bar is 3 wide and loses its middle.
    ASSERT_EQ(Do_Filter(slot, filters::kIsolatedPixel.data()), 0);
    EXPECT_TRUE(bilevelPixel(slot, 8, 4));
    EXPECT_FALSE(bilevelPixel(slot, 16, 10));
    EXPECT_TRUE(bilevelPixel(slot, 16, 11)); // odd rows are not written
}

} // namespace
