/*
 * Checks colour translation against the application palette and frame drawing against hand-built
 * pictures. Each drawing test paints into a small in-memory image through drawn(), then builds an
 * Expected picture on the same background and compares the two pixel by pixel, or looks at single
 * pixels. Because the whole image is compared, a stray pixel outside the frame fails as surely as
 * a missing edge.
 */
#include "Pixels.h"

#include "controls/drawing/Colors.h"
#include "controls/drawing/Frames.h"

#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

using namespace kvcontrols;
using kvtest::Expected;

namespace {

// The three colours differ from one another, so swapped edges and unpainted pixels both show up in
// a comparison.
const QColor kLight(0xFF, 0xFF, 0xFF);
const QColor kDark(0x80, 0x80, 0x80);
const QColor kBack(0x10, 0x20, 0x30);

QImage drawn(int w, int h, const std::function<void(QPainter&)>& draw) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kBack);
    QPainter painter(&image);
    draw(painter);
    return image;
}

} // namespace

TEST(TranslateColor, SystemColoursComeFromThePaletteAndRgbPassesThrough) {
    const QPalette pal = QApplication::palette();
    // The expected value is read from the current palette instead of being written out, so the
    // check does not depend on the desktop theme.
    EXPECT_EQ(TranslateColor(0x80000005u), fromQColor(pal.color(QPalette::Base)));
    EXPECT_EQ(TranslateColor(0x8000000Fu), fromQColor(pal.color(QPalette::Button)));
    EXPECT_EQ(TranslateColor(0x00FF0000u), 0x00FF0000u); // blue stays blue
    EXPECT_EQ(TranslateColor(0x000000FFu), 0x000000FFu);
    // Any top-byte bit selects a system colour; the low 24 bits are its index.
    EXPECT_EQ(TranslateColor(0x01000000u), fromQColor(systemColor(0, pal)));
    EXPECT_EQ(TranslateColor(0x80000019u), 0u); // index 25 names no colour
    EXPECT_EQ(TranslateColor(0x80FFFFFFu), 0u);
    // Red sits in the low byte.
    EXPECT_EQ(toQColor(0x000000FFu), QColor(255, 0, 0));
    // Red 1 fills the low byte, green 2 the next and blue 3 the third: 1 + 2 * 256 + 3 * 65536 =
    // 0x030201.
    EXPECT_EQ(fromQColor(QColor(1, 2, 3)), 0x00030201u);
}

TEST(Draw3DFrame, StylesPaintTheirEdges) {
    struct Case {
        const char* what;
        int style;
        int inset;
        // Right and bottom are inclusive: {0, 0, 9, 9} covers 10 by 10 pixels.
        FrameRect r;
        std::function<void(Expected&)> expect;
    };
    const Case cases[] = {
        {"raised", 0, 0, {0, 0, 9, 9}, [](Expected& e) { e.bevel(0, 0, 9, 9, kLight, kDark); }},
        {"sunken", 2, 0, {1, 1, 8, 8}, [](Expected& e) { e.bevel(1, 1, 8, 8, kDark, kLight); }},
        {"unknown style draws sunken",
         7,
         0,
         {0, 0, 9, 9},
         [](Expected& e) { e.bevel(0, 0, 9, 9, kDark, kLight); }},
        {"raised with sunken inner at inset 5",
         1,
         5,
         {0, 0, 99, 29},
         [](Expected& e) {
             e.bevel(0, 0, 99, 29, kLight, kDark);
             // The inner bevel sits inset - 1 pixels inside the outer one: with inset 5 it moves
             // by 4, giving 99 - 4 = 95 and 29 - 4 = 25. With inset 1 the offset is 0, which is
             // why the last case shows only the inner bevel.
             e.bevel(4, 4, 95, 25, kDark, kLight);
         }},
        {"sunken with raised inner",
         3,
         3,
         {0, 0, 19, 19},
         [](Expected& e) {
             e.bevel(0, 0, 19, 19, kDark, kLight);
             e.bevel(2, 2, 17, 17, kLight, kDark);
         }},
        {"inset 1 draws the inner bevel over the outer one",
         1,
         1,
         {0, 0, 99, 29},
         [](Expected& e) { e.bevel(0, 0, 99, 29, kDark, kLight); }},
    };
    for (const auto& c : cases) {
        // For a right edge at 9 the image is 12 wide, so columns 10 and 11 stay background and
        // catch drawing past the edge.
        const QImage image = drawn(c.r.right + 3, c.r.bottom + 3, [&](QPainter& p) {
            Draw3DFrame(p, kLight, kDark, c.r, c.inset, c.style);
        });
        Expected expected(image.width(), image.height(), kBack);
        c.expect(expected);
        EXPECT_TRUE(kvtest::samePixels(image, expected)) << c.what;
    }
}

TEST(Draw3DFrame, CornerPixelsFollowTheStrokeRule) {
    const QImage image = drawn(10, 10, [](QPainter& p) {
        Draw3DFrame(p, kLight, kDark, {0, 0, 9, 9}, 0, 0);
    });
    // Where a light and a dark edge meet, the dark one takes the corner pixel; only the top left
    // corner of a raised frame is light.
    EXPECT_EQ(QColor(image.pixel(9, 0)), kDark);
    EXPECT_EQ(QColor(image.pixel(0, 9)), kDark);
    EXPECT_EQ(QColor(image.pixel(0, 0)), kLight);
}

TEST(DrawRectOutline, PaintsTheWholeBorder) {
    const QColor pen(0, 0, 0);
    const QImage image = drawn(12, 12, [&](QPainter& p) { DrawRectOutline(p, pen, {0, 0, 9, 9}); });
    Expected expected(12, 12, kBack);
    // The four lines overlap at the corners, which does no harm here because they share one
    // colour.
    expected.hline(0, 9, 0, pen).hline(0, 9, 9, pen).vline(0, 0, 9, pen).vline(9, 0, 9, pen);
    EXPECT_TRUE(kvtest::samePixels(image, expected));
}
