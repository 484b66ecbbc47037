/*
 * Checks slot turns made through KVSetOrientation against expectations worked out pixel by pixel.
 * For bilevel slots, bitsOf copies the pixels into a plain grid, turnedClockwise turns such a grid
 * by the simple rule, and the two are compared after each turn. Other tests cover colour and 8-bit
 * pixels, the fields that must outlive a quarter turn, and failures that must leave pixels and
 * annotations alone. Angles are absolute orientations, so the turn actually made depends on the
 * slot's current one.
 */
#include "imaging/core/view/Rotation.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/files/FileTable.h"
#include "imaging/core/tests/AnnotationBuilder.h"
#include "imaging/core/tests/CoreTestSupport.h"
#include "platform/bstr/BStr.h"
#include "testsupport/TempDir.h"

#include <cstring>
#include <vector>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;

namespace {

using Bits = std::vector<std::vector<bool>>; // [row][column], top row first

// Returns a copy, so the grid stays usable after the slot has turned and swapped its width and
// height.
Bits bitsOf(int16_t slot) {
    const ImageSlot& s = *usedSlot(slot);
    Bits b(s.Height, std::vector<bool>(s.Width));
    for (int y = 0; y < s.Height; ++y) {
        for (int x = 0; x < s.Width; ++x) {
            b[y][x] = bilevelPixel(slot, x, y);
        }
    }
    return b;
}

// The reference rule: the bottom-left pixel of the input becomes the top-left one of the result.
// The input needs at least one row, because in[0] supplies the width.
Bits turnedClockwise(const Bits& in) {
    const int h = static_cast<int>(in.size());
    const int w = static_cast<int>(in[0].size());
    Bits out(w, std::vector<bool>(h));
    for (int y = 0; y < w; ++y) {
        for (int x = 0; x < h; ++x) {
            out[y][x] = in[h - 1 - x][y];
        }
    }
    return out;
}

std::vector<uint8_t> fillBits(int16_t slot) {
    const ImageSlot& s = *usedSlot(slot);
    std::vector<uint8_t> out;
    for (int y = 0; y < s.Height; ++y) {
        uint8_t last = slotRowFromTop(s, y)[s.PackedRowBytes - 1];
        // Keeps just the bits behind the last pixel: width 13 leaves 5 pixels in the last byte, so
        // the mask is 0xFF >> 5 = 0x07. A width divisible by 8 has no fill bits and must report 0,
        // as the unshifted mask would pick up real pixels.
        out.push_back(static_cast<uint8_t>(s.Width % 8 ? last & (0xFF >> (s.Width % 8)) : 0));
    }
    return out;
}

class RotationTest : public SlotTest {};

TEST_F(RotationTest, BilevelTurnsMatchThePixelRuleForAllSizes) {
    // Mixes sizes that fill whole bytes with sizes that leave partial blocks on one or both sides,
    // down to a single pixel.
    const int sizes[][2] = {{1, 1}, {8, 8}, {9, 17}, {100, 3}, {3, 100}, {64, 40}, {13, 21}};
    for (const auto& size : sizes) {
        int16_t slot = makeBilevel(size[0], size[1]);
        // The seed comes from the size, so a failing size shows the same pattern on every run.
        fillNoise(slot, static_cast<uint32_t>(size[0] * 1000 + size[1]));
        Bits expected = bitsOf(slot);
        const Bits original = expected;
        // The turns between these orientations are 90 four times, then 270, 180 and 270. Together
        // they make 1080 degrees, three full circles, which is why the original must come back at
        // the end.
        for (int angle : {90, 180, 270, 0, 270, 90, 0}) {
            int from = usedSlot(slot)->Orientation;
            ASSERT_EQ(KVSetOrientation(slot, static_cast<int16_t>(angle)), 1);
            // A turn of 270 is built here from three clockwise quarters, while setOrientation
            // makes it as one counter-clockwise quarter, so the two directions check each other.
            for (int t = (angle - from + 360) % 360; t > 0; t -= 90) {
                expected = turnedClockwise(expected);
            }
            ASSERT_EQ(bitsOf(slot), expected) << size[0] << "x" << size[1] << " to " << angle;
            for (uint8_t f : fillBits(slot)) {
                ASSERT_EQ(f, 0) << "fill bits stay white";
            }
        }
        EXPECT_EQ(bitsOf(slot), original);
        KVUnloadImage(slot);
    }
}

TEST_F(RotationTest, ColourHalfTurnReversesPixelsAndRows) {
    int16_t slot = makeColour(3, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // The value gives the place: 12 is row 1, column 2. After the half turn the rows read
            // 12 11 10 and 2 1 0.
            std::memset(colourPixel(slot, x, y), 10 * y + x, 3);
        }
    }
    ASSERT_EQ(KVSetOrientation(slot, 180), 1);
    EXPECT_EQ(colourPixel(slot, 0, 0)[0], 12);
    EXPECT_EQ(colourPixel(slot, 2, 0)[2], 10);
    EXPECT_EQ(colourPixel(slot, 0, 1)[1], 2);
    ASSERT_EQ(KVSetOrientation(slot, 90), 1); // a quarter turn back: 270
    EXPECT_EQ(usedSlot(slot)->Width, 2);
    EXPECT_EQ(usedSlot(slot)->Height, 3);
    EXPECT_EQ(colourPixel(slot, 0, 0)[0], 10); // top-left is the source's bottom-left
    EXPECT_EQ(colourPixel(slot, 1, 0)[0], 0);
}

TEST_F(RotationTest, QuarterTurnKeepsWhatBelongsToTheSlotNumber) {
    tvx::test::TempDir dir;
    std::string name = (dir / "00000001.TIF").string();
    // The 30 lines at 200 x 100 dpi are held as 60 rows, hence the pixel at row 59 below and the
    // width of 60 after the turn.
    int16_t slot = KVCreateImage(nullptr, 40, 30, 200, 100, name.c_str(), 4);
    ASSERT_GT(slot, 0);
    ImageSlot& s = *usedSlot(slot);
    const int32_t output = s.OutputFile;
    std::vector<uint8_t> record(1592, ' ');
    std::memcpy(record.data(), "x _KV-IMAGE_", 12);
    ASSERT_EQ(KVSetImageIndexData(slot, record.data()), 1);
    std::string block = AnnotationBuilder().entry(3, 1, 2, 5, 6).bytes();
    ASSERT_EQ(KVSetAnnotations(slot, block.data()), 1);
    setBilevelPixel(slot, 0, 59, true); // bottom-left
    // Has the page's stored size of 40 x 60, so the same bottom-left pixel must reach the same
    // corner when setOrientation turns the pixel-edit source along with the page.
    int16_t companion = AllocGraySlot(40, 60, 1, slot, 0);
    s.PixelEditSource = companion;
    setBilevelPixel(companion, 0, 59, true);
    const int16_t display = s.DisplaySlot;

    ASSERT_EQ(KVSetOrientation(slot, 90), 1);
    EXPECT_EQ(s.Width, 60);
    EXPECT_EQ(s.Height, 40);
    EXPECT_TRUE(bilevelPixel(slot, 0, 0));
    EXPECT_EQ(s.DpiX, 100);
    EXPECT_EQ(s.DpiY, 200);
    EXPECT_STREQ(s.FileName, name.c_str());
    EXPECT_EQ(s.TypeAsCreated, 4);
    EXPECT_EQ(s.OutputFile, output);
    EXPECT_NE(openFileOf(output), nullptr);
    EXPECT_NE(s.IndexData, nullptr);
    EXPECT_NE(s.CurrentChangeListData, nullptr);
    EXPECT_EQ(s.DisplaySlot, display);
    EXPECT_EQ(s.ThumbnailSlot, 0);
    EXPECT_EQ(s.Orientation, 90);
    EXPECT_EQ(usedSlot(companion)->Orientation, 90);
    EXPECT_TRUE(bilevelPixel(companion, 0, 0));
    tvx::BStrPtr back(KVGetAnnotations(slot));
    EXPECT_EQ(tvx::bstrBytes(back.get()), block);
    // A fourth slot here would mean that the temporary target of the quarter turn had not been
    // freed.
    EXPECT_EQ(usedSlotCount(), 3); // page, display, companion
}

TEST_F(RotationTest, RefusedOrFailedTurnsChangeNothing) {
    int16_t slot = makeBilevel(30, 20);
    fillNoise(slot, 9);
    std::string block = AnnotationBuilder()
                            .entry(3, 1, 2, 5, 6)
                            .entry(19, 1, 1, 2, 2, AnnotationBuilder::points({3, 4}))
                            .bytes();
    ASSERT_EQ(KVSetAnnotations(slot, block.data()), 1);
    const Bits before = bitsOf(slot);
    // Reads the stored block itself instead of asking KVGetAnnotations, so a change to the
    // coordinates held in memory would show.
    auto annotationsNow = [&] {
        const uint8_t* b = globalLock(usedSlot(slot)->AnnotationBlock);
        return std::string(reinterpret_cast<const char*>(b), block.size());
    };

    EXPECT_EQ(KVSetOrientation(slot, 45), rc::BadArgument);
    EXPECT_EQ(KVSetOrientation(slot, 360), rc::BadArgument);
    EXPECT_EQ(usedSlot(slot)->Orientation, 0);

    // The code comes from allocating the target slot, which setOrientation does before it touches
    // annotations or pixels.
    globalFailAfter(0);
    EXPECT_EQ(KVSetOrientation(slot, 90), rc::NoMemory);
    EXPECT_EQ(bitsOf(slot), before);
    EXPECT_EQ(annotationsNow(), block);
    EXPECT_EQ(usedSlot(slot)->Orientation, 0);

    // Uses up the slot table, so the next quarter turn finds no slot for its target.
    while (AllocImageSlot(1, 1, 1, 1, 0, 0) > 0) {
    }
    EXPECT_EQ(KVSetOrientation(slot, 270), rc::NoFreeSlot);
    EXPECT_EQ(bitsOf(slot), before);
    EXPECT_EQ(annotationsNow(), block);
    // A half turn needs no new slot.
    EXPECT_EQ(KVSetOrientation(slot, 180), 1);
    // The slot is already at 180, so this call returns early and turns nothing.
    EXPECT_EQ(KVSetOrientation(slot, 180), 1);
    // A display number outside the slot table is refused before the angle is looked at.
    usedSlot(slot)->DisplaySlot = 40;
    EXPECT_EQ(KVSetOrientation(slot, 0), rc::BadRecord);
    usedSlot(slot)->DisplaySlot = 0;
    EXPECT_EQ(KVSetOrientation(0, 90), rc::BadSlot);
}

TEST_F(RotationTest, EightBitSlotsTurnByteForByte) {
    int16_t slot = AllocGraySlot(3, 2, 8, 0, 0);
    for (int i = 0; i < 6; ++i) {
        // Fills the rows with 0 1 2 and 3 4 5; the clockwise turn makes them 3 0, 4 1 and 5 2.
        slotRowFromTop(*usedSlot(slot), i / 3)[i % 3] = static_cast<uint8_t>(i);
    }
    ASSERT_EQ(KVSetOrientation(slot, 90), 1);
    ASSERT_EQ(usedSlot(slot)->Width, 2);
    EXPECT_EQ(slotRowFromTop(*usedSlot(slot), 0)[0], 3);
    EXPECT_EQ(slotRowFromTop(*usedSlot(slot), 0)[1], 0);
    EXPECT_EQ(slotRowFromTop(*usedSlot(slot), 2)[1], 2);
}

} // namespace
