// The copy of a display slot into the window's picture: every pixel its
// level's colour through the slot's palette, wherever the rectangle lies,
// whatever levels a row holds and whatever the picture held before.

#include "imaging/controls/display/DisplayPicture.h"
#include "imaging/core/slots/SlotTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace tvx::kvscan::test {
namespace {

// The colour table starts 40 bytes into the segment, with four bytes per level in the order blue,
// green, red: level 2 is read from bytes 48 to 50.
QRgb paletteColour(const ImageSlot& d, int level) {
    const uint8_t* table = globalLock(d.Segments[0]) + 40;
    return qRgb(table[4 * level + 2], table[4 * level + 1], table[4 * level]);
}

// Rows are stored bottom up: in a slot 6 rows high, y = 0 is stored row 5. The reference returned
// serves both for filling the slot and for reading it back.
uint8_t& levelAt(const ImageSlot& d, int x, int y) {
    uint8_t* pixels = globalLock(d.Segments[0]) + d.PixelOffset;
    return pixels[static_cast<std::size_t>(d.Height - 1 - y) * d.Stride +
                  static_cast<std::size_t>(x)];
}

struct Case {
    const char* name;
    int width;
    QRect rect;
    int marks; // one level in this many is 16 or more (0: none)
    bool fresh;
};

TEST(DisplayPictureTest, EveryPixelIsItsLevelsColourWhereverTheRectangleLies) {
    const Case cases[] = {
        {"narrower than a group", 7, QRect(0, 0, 7, 3), 0, true},
        {"groups and a tail", 101, QRect(0, 0, 101, 4), 0, true},
        {"groups and a tail, picture held before", 101, QRect(0, 0, 101, 4), 0, false},
        {"marks among the greys", 160, QRect(0, 0, 160, 5), 7, false},
        {"every level", 256, QRect(0, 0, 256, 2), 1, true},
        {"rectangle off the left edge", 131, QRect(5, 1, 90, 3), 0, false},
        {"rectangle past the slot", 64, QRect(40, 2, 100, 100), 11, false},
    };
    // The fixed seed makes each run use the same levels, so a failure can be repeated.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int height = 6;
        const int16_t slot = AllocGraySlot(c.width, height, 8, 0, 0);
        ASSERT_GT(slot, 0);
        const ImageSlot& d = *usedSlot(slot);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Runs of one level, as a reduced page has, and single ones.
                const bool run = (x / 40) % 2 == 0;
                int level = run ? (y % 4) : static_cast<int>(random() % 4);
                if (c.marks == 1) {
                    // At a width of 256 this puts each level from 0 to 255 once in a row.
                    level = x;
                } else if (c.marks > 1 && random() % c.marks == 0) {
                    level = 16 + static_cast<int>(random() % 240);
                }
                levelAt(d, x, y) = static_cast<uint8_t>(level);
            }
        }
        // The target is larger than the slot, so a write beyond its edges would be noticed.
        QImage target(c.width + 10, height + 2, QImage::Format_RGB32);
        // A picture held before: some pixels already right, some not.
        target.fill(c.fresh ? qRgb(1, 2, 3) : paletteColour(d, 0));
        const QImage before = target.copy();
        ASSERT_TRUE(display::copyDisplayRect(slot, c.rect, target, c.fresh));
        // The rectangle is cut to the slot: 100 x 100 from (40, 2) in a 64 x 6 slot leaves 24 x 4.
        // Pixels outside must stay as they were.
        const QRect inside = c.rect.intersected(QRect(0, 0, c.width, height));
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                const QRgb expected =
                    inside.contains(x, y) ? paletteColour(d, levelAt(d, x, y)) : before.pixel(x, y);
                ASSERT_EQ(target.pixel(x, y), expected) << "at " << x << "," << y;
            }
        }
        FreeImageSlot(slot, true);
    }
}

TEST(DisplayPictureTest, OnlyADisplayOfGreysOrColoursIsCopied) {
    const int16_t bilevel = AllocGraySlot(16, 4, 1, 0, 0);
    ASSERT_GT(bilevel, 0);
    QImage target(16, 4, QImage::Format_RGB32);
    EXPECT_FALSE(display::copyDisplayRect(bilevel, target.rect(), target));
    FreeImageSlot(bilevel, true);
    const int16_t grey = AllocGraySlot(16, 4, 8, 0, 0);
    QImage wrongFormat(16, 4, QImage::Format_ARGB32);
    // The slot is acceptable here, so the refusal comes from the target's format alone.
    EXPECT_FALSE(display::copyDisplayRect(grey, wrongFormat.rect(), wrongFormat));
    FreeImageSlot(grey, true);
    // Slot 0 names no display and is refused, even with a target of the right format.
    EXPECT_FALSE(display::copyDisplayRect(0, target.rect(), target));
}

} // namespace
} // namespace tvx::kvscan::test
