// KVFloodBar: value arithmetic, the bar geometry, each paint style drawn
// pixel by pixel, the percentage text and the saved settings.

#include "Pixels.h"

#include "controls/core/Enums.h"
#include "controls/drawing/Colors.h"
#include "controls/floodbar/FloodGeometry.h"
#include "controls/floodbar/KVFloodBar.h"

#include <gtest/gtest.h>

using namespace kvcontrols;
using kvtest::Expected;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kFill(0, 0, 0xC0);

// The form is the bar's parent and deletes it. Text is switched off and the fill colour fixed so
// that pixel comparisons depend on neither fonts nor the default fill.
struct BarForm {
    QWidget form;
    KVFloodBar* bar;
    explicit BarForm(QSize size = {100, 20}) {
        form.resize(200, 100);
        bar = new KVFloodBar(&form);
        bar->setGeometry(10, 10, size.width(), size.height());
        bar->setShowPercentage(false);
        bar->setFillColor(fromQColor(kFill));
        form.show();
    }
};

// The frame of a 100 by 20 bar and its empty bar area.
Expected barFrame() {
    Expected e(100, 20, colorOf(kSysButtonFace));
    e.bevel(0, 0, 99, 19, kWhite, kGrey);
    // The inner edge at 4 leaves columns 5 to 94 and rows 5 to 14 for the bar, an area of 90 by 10
    // pixels.
    e.bevel(4, 4, 95, 15, kGrey, kWhite);
    return e;
}

} // namespace

TEST(KVFloodBarValues, ValueMinMaxAndPercentage) {
    BarForm f;
    struct Step {
        const char* what;
        std::function<void(KVFloodBar&)> act;
        float value, percentage, fraction;
    };
    // All steps act on the same bar and build on the limits left by earlier ones, so they cannot
    // be reordered or run alone.
    const Step steps[] = {
        {"value above max is kept, percentage 100", [](KVFloodBar& b) { b.setValue(150); }, 150,
         100, 1},
        {"value below min", [](KVFloodBar& b) { b.setValue(-5); }, -5, 0, 0},
        {"percentage sets the value",
         [](KVFloodBar& b) {
             b.setMinimum(10);
             b.setMaximum(30);
             // Halfway between 10 and 30 is 10 + 0.5 * 20 = 20, the value expected below.
             b.setPercentage(50);
         },
         20, 50, 0.5f},
        {"percentage is clamped", [](KVFloodBar& b) { b.setPercentage(140); }, 30, 100, 1},
        {"equal limits fill the bar",
         [](KVFloodBar& b) {
             // The minimum is still 10, so the range is now zero. The bar then counts as full,
             // even for a value of 3 below both limits.
             b.setMaximum(10);
             b.setValue(3);
         },
         3, 100, 1},
        {"new limits keep the fill until the next value",
         [](KVFloodBar& b) {
             b.setMaximum(100);
             b.setMinimum(0);
             b.setValue(25);
             // The fill was worked out as 25 of 100 when the value was set. Halving the maximum
             // leaves it at 0.25, not 0.5, because only a new value recalculates it.
             b.setMaximum(50);
         },
         25, 25, 0.25f},
        {"a negative minimum may pass the maximum",
         [](KVFloodBar& b) {
             b.setMinimum(-30);
             b.setMaximum(-20);
             // At this point the maximum is -20, yet -5 is accepted and the limits end up crossed.
             // The value 7 lies above both and gives a full bar.
             b.setMinimum(-5);
             b.setValue(7);
         },
         7, 100, 1},
    };
    for (const auto& s : steps) {
        s.act(*f.bar);
        EXPECT_FLOAT_EQ(f.bar->value(), s.value) << s.what;
        EXPECT_FLOAT_EQ(f.bar->percentage(), s.percentage) << s.what;
        EXPECT_FLOAT_EQ(f.bar->fraction(), s.fraction) << s.what;
    }
    EXPECT_FLOAT_EQ(f.bar->minimum(), -5);
    EXPECT_FLOAT_EQ(f.bar->maximum(), -20);
    f.bar->setMinimum(5); // a positive minimum is held at the maximum
    // The expected -20 is the maximum left by the last step, so this check relies on the whole
    // table having run.
    EXPECT_FLOAT_EQ(f.bar->minimum(), -20);
}

TEST(KVFloodBarLook, BarRectangleWithAndWithoutBorder) {
    BarForm f;
    kvtest::render(*f.bar);
    // The inclusive corners 5 to 94 and 5 to 14 lie one pixel inside the inner bevel at 4.
    EXPECT_EQ(f.bar->barRect(), (FrameRect{5, 5, 94, 14}));
    // The scale checks follow a render because they look at the state a repaint leaves behind.
    EXPECT_EQ(f.bar->scaleMode(), 3) << "a full repaint works in pixels";
    EXPECT_FLOAT_EQ(f.bar->scaleWidth(), 100);
    f.bar->setBorder(false);
    kvtest::render(*f.bar);
    // Without the border a margin of one pixel remains, so the bar grows to 98 by 18.
    EXPECT_EQ(f.bar->barRect(), (FrameRect{1, 1, 98, 18}));
}

TEST(KVFloodBarLook, EachPaintStyle) {
    BarForm f;
    struct Case {
        int style;
        float value;
        // Worked example: Right2Left at 25 covers 90 * 0.25 = 22.5 columns, rounded to the even
        // 22, so its left edge is 5 + 90 - 22 = 73. Top2Bottom at 25 covers 2.5 rows, rounded to
        // 2.
        QRect filled; // in the control's coordinates; empty for none
    };
    // The bar bitmap is 90 by 10 at (5, 5); products round half to even.
    const Case cases[] = {
        {Left2Right, 50, QRect(5, 5, 45, 10)},
        {Left2Right, 25, QRect(5, 5, 22, 10)},
        {Right2Left, 50, QRect(50, 5, 45, 10)},
        {Right2Left, 25, QRect(73, 5, 22, 10)},
        {Top2Bottom, 50, QRect(5, 5, 90, 5)},
        {Top2Bottom, 25, QRect(5, 5, 90, 2)},
        {Bottom2Top, 50, QRect(5, 10, 90, 5)},
        {Bottom2Top, 100, QRect(5, 5, 90, 10)},
        {Left2Right, 0, QRect()},
        {ShrinkCircle, 100, QRect()},
        {9, 50, QRect()},
    };
    for (const auto& c : cases) {
        // The same bar is used for each case, so anything left over from the previous style or
        // value would show up as a difference. Style 9 has no painter and must leave the bar area
        // empty.
        f.bar->setPaintStyle(c.style);
        f.bar->setValue(c.value);
        Expected e = barFrame();
        e.fill(c.filled, kFill);
        EXPECT_TRUE(kvtest::samePixels(kvtest::render(*f.bar), e))
            << "style " << c.style << " value " << c.value;
    }
}

TEST(KVFloodBarLook, CirclesAreCentredInTheBar) {
    BarForm f;
    f.bar->setPaintStyle(FillCircle);
    // Half of the bar's height of 10 gives the diameter 5. Centring gives (90 - 5) / 2 = 42.5 and
    // (10 - 5) / 2 = 2.5, which land on 42 and 2.
    f.bar->setValue(50); // diameter 5 in the 90 by 10 bitmap, box at (42, 2)
    const QImage image = kvtest::render(*f.bar);
    const QRect box(5 + 42, 5 + 2, 5, 5);
    Expected outside = barFrame();
    // The box is left out of the comparison so that the exact pixels along the curve do not
    // matter. The counts below pin the shape instead: a full middle row and column, and an empty
    // corner.
    outside.ignore(box);
    EXPECT_TRUE(kvtest::samePixels(image, outside)) << "nothing outside the circle's box";
    EXPECT_EQ(kvtest::countColor(image, QRect(box.left(), box.top() + 2, 5, 1), kFill), 5);
    EXPECT_EQ(kvtest::countColor(image, QRect(box.left() + 2, box.top(), 1, 5), kFill), 5);
    EXPECT_EQ(kvtest::countColor(image, QRect(box.topLeft(), QSize(1, 1)), kFill), 0);

    f.bar->setPaintStyle(ShrinkCircle);
    // ShrinkCircle runs the other way: it is full at 0 and, as the style table shows, gone at 100.
    f.bar->setValue(0); // the full circle of diameter 10 at (40, 0)
    const QImage full = kvtest::render(*f.bar);
    // The box starts at 5 + 40 = 45 in the control, so row 10 and column 50 pass through the
    // middle and are filled along all 10 pixels.
    EXPECT_EQ(kvtest::countColor(full, QRect(45, 10, 10, 1), kFill), 10);
    EXPECT_EQ(kvtest::countColor(full, QRect(50, 5, 1, 10), kFill), 10);
    // Column 44 lies just left of the box and must stay untouched.
    EXPECT_EQ(kvtest::countColor(full, QRect(44, 5, 1, 10), kFill), 0);
}

TEST(KVFloodBarLook, PercentageText) {
    // The argument is a fraction and the result is rounded, not cut off. In floating point 0.57 *
    // 100 falls just short of 57, so truncation would print 56%.
    EXPECT_EQ(percentText(0.57), "57%");
    EXPECT_EQ(percentText(0.994), "99%");
    EXPECT_EQ(percentText(0.996), "100%");
    EXPECT_EQ(percentText(1.0), "100%");
    EXPECT_EQ(percentText(0.0), "0%");

    BarForm f({100, 30});
    f.bar->setTextColor(0x0000FF00u);
    // A value of 0 keeps the fill out of the bar area, so whatever appears there later can only be
    // the text.
    f.bar->setValue(0);
    EXPECT_EQ(kvtest::countColor(kvtest::render(*f.bar), QRect(5, 5, 90, 20), QColor(0, 255, 0)),
              0);
    f.bar->setShowPercentage(true);
    const QImage shown = kvtest::render(*f.bar);
    const QColor face = colorOf(kSysButtonFace);
    // Ink is any pixel that is no longer the face colour, so blended glyph edges count as well as
    // pure green ones.
    const int ink = 90 * 20 - kvtest::countColor(shown, QRect(5, 5, 90, 20), face);
    EXPECT_GT(ink, 0);
    // With centred text the first 30 of the 90 columns hold no pure text colour.
    EXPECT_EQ(kvtest::countColor(shown, QRect(5, 5, 30, 20), QColor(0, 255, 0)), 0) << "centred";
}

TEST(KVFloodBarPersistence, DefaultsOrderAndRoundTrip) {
    QWidget form;
    KVFloodBar bar(&form);
    EXPECT_TRUE(bar.fontObject()->bold());
    EXPECT_EQ(bar.fillColor(), 0x8000000Du);
    EXPECT_EQ(bar.textColor(), 0xFFFFFFu);
    EXPECT_TRUE(bar.showPercentage());
    EXPECT_TRUE(bar.border());

    // The values set here differ from the defaults, so the second bar cannot pass the round trip
    // by simply keeping its own.
    bar.setPaintStyle(Bottom2Top);
    bar.setValue(40);
    bar.setTextColor(1);
    bar.setFillColor(2);
    bar.setToolTipText("Used size");
    bar.setShowPercentage(false);
    bar.setBorder(false);
    tvx::PropertyBag bag;
    bar.writeProperties(bag);
    const QStringList order{
        "Font",        "FillColor",   "ScaleWidth",     "ScaleTop", "ScaleMode", "ScaleLeft",
        "ScaleHeight", "PaintStyle",  "Value",          "Min",      "Max",       "Percentage",
        "TextColor",   "ToolTipText", "ShowPercentage", "Border"};
    QStringList expected;
    // Settings may be missing from the bag, so the full order is first reduced to the names
    // present. The comparison then fails on a misplaced name and also on one the list does not
    // know.
    for (const QString& name : order)
        if (bag.contains(name))
            expected << name;
    EXPECT_EQ(bag.names(), expected) << "written in the saving order";
    EXPECT_TRUE(bag.contains("Font")) << "the bold font differs from the ambient one";
    // The maximum was never changed, and a setting still at its default is not written.
    EXPECT_FALSE(bag.contains("Max"));

    KVFloodBar back(&form);
    back.readProperties(bag);
    EXPECT_EQ(back.paintStyle(), Bottom2Top);
    EXPECT_FLOAT_EQ(back.value(), 40);
    EXPECT_FLOAT_EQ(back.percentage(), 40);
    // The fill must be restored along with the value: 40 in the default range gives a fraction of
    // 0.4.
    EXPECT_FLOAT_EQ(back.fraction(), 0.4f);
    EXPECT_EQ(back.textColor(), 1u);
    EXPECT_EQ(back.fillColor(), 2u);
    EXPECT_EQ(back.toolTipText(), "Used size");
    EXPECT_TRUE(back.toolTip().isEmpty()) << "the text is only kept";
    EXPECT_FALSE(back.showPercentage());
    EXPECT_FALSE(back.border());
    EXPECT_TRUE(back.fontObject()->bold());
}
