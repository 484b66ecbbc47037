// The scaler counts bilevel pages a word at a time; a page must look on
// the screen exactly as it did when every cell was counted row by row. The
// reference is that earlier scaler, kept in this folder: both render the
// same page at every zoom, from several scroll positions, into the same
// rectangles, and the levels must agree to the byte.

#include "imaging/core/display/ScaleSlotRegion.h"
#include "imaging/core/display/tests/ReferenceScaler.h"
#include "imaging/core/tests/CoreTestSupport.h"
#include "imaging/core/view/ViewState.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace tvx::kvscan;
using namespace tvx::kvscan::test;

namespace {

// A page with every kind of stretch a scaler meets: white margins, sparse
// specks, text-like strokes, dense noise, solid black, lone columns and
// marks up to the right edge.
void paintMixedPage(int16_t page) {
    const ImageSlot& s = *usedSlot(page);
    const int w = s.Width;
    const int h = s.Height;
    uint32_t x = 12345;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            bool black = false;
            if (r < h / 6) {
                black = next() % 97 == 0; // specks
            } else if (r < h / 2) {
                // strokes: short runs inside lines of text
                black = (r / 9) % 2 == 0 && (c / 5 + r / 3) % 4 == 0 && c > 20 && c < w - 20;
            } else if (r < 2 * h / 3) {
                black = next() % 2 == 0; // noise
            } else if (r < 3 * h / 4) {
                black = c > w / 3; // solid
            } else {
                black = c % 37 == 0 || c == w - 1 || (c > w - 12 && next() % 3 == 0);
            }
            if (black) {
                setBilevelPixel(page, c, r, true);
            }
        }
    }
}

struct Renders {
    int16_t ours;
    int16_t reference;
};

class ScalerMatchesReference : public SlotTest {
  protected:
    // Two display slots of w x h for `page`, at the zoomed size given.
    Renders displays(int16_t page, int w, int h, int zw, int zh, bool colour = false) {
        auto make = [&] {
            const int16_t d =
                colour ? AllocImageSlot(w, h, 8, 3, page, 0) : AllocGraySlot(w, h, 8, page, 0);
            usedSlot(d)->ZoomedWidth = static_cast<uint16_t>(zw);
            usedSlot(d)->ZoomedHeight = static_cast<uint16_t>(zh);
            return d;
        };
        return {make(), make()};
    }

    // Renders the rectangle both ways and compares every byte of the two
    // targets (a region leaves the rest of both targets as it was).
    static void expectSame(int16_t page, Renders d, int x0, int y0, int w, int h, int print,
                           const std::string& what) {
        ASSERT_EQ(ScaleSlotRegion(d.ours, page, x0, y0, w, h, print),
                  referenceScaleSlotRegion(d.reference, page, x0, y0, w, h, print))
            << what;
        const ImageSlot& a = *usedSlot(d.ours);
        const ImageSlot& b = *usedSlot(d.reference);
        EXPECT_EQ(a.DisplayRowsReady, b.DisplayRowsReady) << what;
        for (int r = 0; r < a.Height; ++r) {
            if (std::memcmp(slotRowFromTop(a, r), slotRowFromTop(b, r), a.Stride) != 0) {
                ADD_FAILURE() << what << ": target row " << r << " differs";
                return;
            }
        }
    }

    // The scroll position (px, py) of the zoomed page, as the viewer sets it.
    static void scrollTo(int16_t page, int16_t display, int px, int py) {
        ImageSlot& s = *usedSlot(page);
        s.PaintX = static_cast<uint16_t>(px);
        s.PaintY = static_cast<uint16_t>(py);
        MapPaintPosX(page, display);
        MapPaintPosY(page, display);
    }

    static void dropDisplays(Renders d) {
        FreeImageSlot(d.ours, true);
        FreeImageSlot(d.reference, true);
    }
};

TEST_F(ScalerMatchesReference, EveryZoomOfABilevelPage) {
    // An odd width, so that cells and rows end inside a byte.
    const int16_t page = makeBilevel(517, 389);
    paintMixedPage(page);
    const int w = 517;
    const int h = 389;
    for (int zw = std::max(1, w / 128); zw <= w; ++zw) {
        const int zh = std::max({1, h / 128, zw * h / w});
        // The whole zoomed page and a margin beyond it, which shows the
        // background.
        const Renders d = displays(page, std::min(zw + 3, 300), std::min(zh + 3, 240), zw, zh);
        const std::string at = "zoomed " + std::to_string(zw) + " x " + std::to_string(zh);
        scrollTo(page, d.ours, 0, 0);
        expectSame(page, d, 0, 0, 300, 240, 0, at);
        // Scrolled to the middle of the page (where the zoom allows it).
        scrollTo(page, d.ours, zw / 3, zh / 2);
        expectSame(page, d, 0, 0, 300, 240, zw % 2, at + ", scrolled");
        dropDisplays(d);
        if (HasFailure()) {
            return;
        }
    }
}

TEST_F(ScalerMatchesReference, StripsRowsAndOddShapes) {
    struct Case {
        const char* name;
        int width, height, dpiX, dpiY;
        int zw, zh;
        int rowsAppended; // 0: all
        bool colour;
    };
    const Case cases[] = {
        {"one pixel per cell, strong vertically", 640, 900, 300, 300, 640, 60, 0, false},
        {"one pixel per cell, two rows a row", 333, 200, 300, 300, 333, 100, 0, false},
        {"whole bytes", 800, 600, 300, 300, 100, 75, 0, false},
        {"whole bytes, 16 to 1", 1600, 800, 300, 300, 100, 50, 0, false},
        {"doubled rows", 300, 400, 200, 100, 150, 100, 0, false},
        {"doubled rows at 1:1", 300, 400, 200, 100, 300, 400, 0, false},
        {"page still streaming", 400, 500, 300, 300, 200, 250, 333, false},
        {"grey levels into a colour target", 350, 300, 300, 300, 120, 100, 0, true},
    };
    for (const Case& c : cases) {
        const int16_t page = KVCreateImage(nullptr, c.width, c.height, c.dpiX, c.dpiY, nullptr, 0);
        ASSERT_GT(page, 0) << c.name;
        paintMixedPage(page);
        if (c.rowsAppended != 0) {
            usedSlot(page)->RowsAppended = static_cast<uint16_t>(c.rowsAppended);
        }
        const int dw = std::min(c.zw + 5, 400);
        const int dh = std::min(c.zh + 5, 300);
        const Renders d = displays(page, dw, dh, c.zw, c.zh, c.colour);
        scrollTo(page, d.ours, 0, 0);
        expectSame(page, d, 0, 0, dw, dh, 0, c.name);
        // A strip as a scroll renders it, from a scrolled position.
        scrollTo(page, d.ours, c.zw / 4 + 1, c.zh / 5 + 1);
        expectSame(page, d, dw / 3, 0, 17, dh, 0, std::string(c.name) + ", column strip");
        expectSame(page, d, 0, dh / 2, dw, 9, 1, std::string(c.name) + ", row strip");
        dropDisplays(d);
        KVUnloadImage(page);
    }
}

} // namespace
