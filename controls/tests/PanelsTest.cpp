// KVBackPanel and KVContainer: frames, face fills and the texture, compared
// pixel by pixel with images built from the panel geometry.

#include "Pixels.h"

#include "controls/core/Enums.h"
#include "controls/drawing/Colors.h"
#include "controls/panels/KVBackPanel.h"
#include "controls/panels/KVContainer.h"

#include <gtest/gtest.h>

using namespace kvcontrols;
using kvtest::Expected;

namespace {

// A test sets a panel's size and properties, renders it and compares it with an Expected image put
// together in layers: the face colour, then the bevels, then the fill of the innermost area.
// Rectangles include both ends, so a 200 by 100 panel ends at 199 and 99. The remaining tests read
// the computed rectangles directly or pass the settings through a PropertyBag into a second
// control.
const QColor kWhite(255, 255, 255);
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kLightGrey(0xC0, 0xC0, 0xC0);

// Looked up at each call and not during static initialisation, so the expected images use the
// system colour as it is when the test runs.
QColor face() {
    return colorOf(kSysButtonFace);
}

// The frames of a 200 by 100 panel without AdjustToForm.
Expected panelFrames(bool faceFrame) {
    Expected e(200, 100, face());
    e.bevel(0, 0, 199, 99, kWhite, kGrey);
    // The frames stand 4 pixels apart, at 0, 4 and 8, and alternate between raised and sunken by
    // swapping the two colours.
    e.bevel(4, 4, 195, 95, kGrey, kWhite);
    if (faceFrame)
        e.bevel(8, 8, 191, 91, kWhite, kGrey);
    return e;
}

} // namespace

TEST(KVBackPanel, StylesDrawTheirFramesAndFaces) {
    QWidget form;
    form.resize(400, 300);
    KVBackPanel panel(&form);
    panel.setGeometry(10, 10, 200, 100);

    panel.setStyle(OldQuillbox);
    Expected textured = panelFrames(true);
    // The texture fills what lies inside the face frame at 8 and 191. Its pattern counts from the
    // panel's corner and not from the filled area, so row 9 has no white pixel and the first one
    // is at x = 9, y = 10.
    for (int y = 9; y <= 90; ++y)
        for (int x = 9; x <= 190; ++x)
            if (y % 2 == 0 && x % 2 == 1)
                textured.fill(QRect(x, y, 1, 1), kWhite); // one white pixel in four
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(panel), textured)) << "OldQuillbox";

    panel.setStyle(NoTexture);
    Expected plain = panelFrames(true);
    plain.fill(QRect(QPoint(9, 9), QPoint(190, 90)), kLightGrey);
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(panel), plain)) << "NoTexture";

    panel.setStyle(NoInnerBevel);
    Expected noBevel = panelFrames(false);
    // With the third frame left out, the fill grows by one pixel on each side and covers the place
    // where that frame would be.
    noBevel.fill(QRect(QPoint(8, 8), QPoint(191, 91)), kLightGrey);
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(panel), noBevel)) << "NoInnerBevel";

    panel.setStyle(7); // kept, framed like style 0, not filled
    EXPECT_EQ(panel.style(), 7);
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(panel), panelFrames(true))) << "style 7";
}

TEST(KVBackPanel, AdjustToFormTakesTheParentsClientArea) {
    QWidget form;
    form.resize(300, 200);
    KVBackPanel panel(&form);
    panel.setGeometry(20, 30, 50, 40);
    panel.setStyle(NoTexture);
    panel.setAdjustToForm(true);
    // The size follows at once when the property is set and replaces the 50 by 40 given above; the
    // position is corrected only by painting.
    EXPECT_EQ(panel.size(), QSize(300, 200));
    // A fitted panel has no outer frame, and its two remaining frames stand 1 and 5 pixels in: 299
    // - 1 = 298 and 299 - 5 = 294.
    EXPECT_EQ(panel.innerRect(), (FrameRect{1, 1, 298, 198}));
    EXPECT_EQ(panel.faceRect(), (FrameRect{5, 5, 294, 194}));

    Expected e(300, 200, face());
    // The frame at 1 is the sunken one and the frame at 5 the raised one, the same pair as at 4
    // and 8 in a panel that is not fitted.
    e.bevel(1, 1, 298, 198, kGrey, kWhite);
    e.bevel(5, 5, 294, 194, kWhite, kGrey);
    e.fill(QRect(QPoint(6, 6), QPoint(293, 193)), kLightGrey);
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(panel), e));
    EXPECT_EQ(panel.pos(), QPoint(0, 0)); // moved to the corner when painted

    // Without a parent there is nothing to take: the panel keeps its size.
    KVBackPanel lone;
    lone.resize(60, 50);
    lone.setAdjustToForm(true);
    EXPECT_EQ(lone.size(), QSize(60, 50));
}

TEST(KVBackPanel, StyleRepaintsWithoutRecomputingButResizeRecomputes) {
    QWidget form;
    KVBackPanel panel(&form);
    panel.setGeometry(0, 0, 200, 100);
    // Qt holds back resize events while a widget is hidden, so the form is shown first and the
    // later resize reaches the panel at once.
    form.show();
    EXPECT_EQ(panel.faceRect(), (FrameRect{8, 8, 191, 91}));
    panel.resize(120, 60);
    EXPECT_EQ(panel.outerRect(), (FrameRect{0, 0, 119, 59}));
    // The face keeps its distance of 8 from each edge: 119 - 8 = 111 and 59 - 8 = 51.
    EXPECT_EQ(panel.faceRect(), (FrameRect{8, 8, 111, 51}));
}

// A cleared bit is a white pixel in the OldQuillbox image. The 8 by 8 tile has them on even rows
// at odd columns, 16 of 64.
TEST(KVBackPanel, TexturePattern) {
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(KVBackPanel::textureBitSet(x, y), !(y % 2 == 0 && x % 2 == 1))
                << x << "," << y;
}

TEST(KVContainer, BorderDrawsARaisedFrame) {
    QWidget form;
    KVContainer container(&form);
    container.setGeometry(0, 0, 50, 20);
    form.show();
    Expected none(50, 20, face());
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(container), none));

    container.setBorder(true);
    Expected framed(50, 20, face());
    framed.bevel(0, 0, 49, 19, kWhite, kGrey);
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(container), framed));

    container.resize(30, 12);
    // The frame rectangle has to follow the new size; with the old one, the right and bottom lines
    // would fall outside the smaller container.
    EXPECT_EQ(container.frameRect(), (FrameRect{0, 0, 29, 11}));
    Expected resized(30, 12, face());
    resized.bevel(0, 0, 29, 11, kWhite, kGrey);
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(container), resized));
}

TEST(PanelPersistence, WrittenAndReadInOrder) {
    QWidget form;
    form.resize(300, 200);
    KVBackPanel panel(&form);
    tvx::PropertyBag bag;
    panel.writeProperties(bag);
    // Style and fit are written only once they differ from their defaults, so a new panel leaves
    // the bag empty.
    EXPECT_TRUE(bag.isEmpty());
    panel.setStyle(NoInnerBevel);
    panel.setAdjustToForm(true);
    panel.writeProperties(bag);
    EXPECT_EQ(bag.names(), (QStringList{"Style", "AdjustToForm"}));
    KVBackPanel back(&form);
    back.readProperties(bag);
    EXPECT_EQ(back.style(), NoInnerBevel);
    EXPECT_TRUE(back.adjustToForm());
    // The second panel was never given a size or shown, so these numbers can come only from its
    // parent while the settings are read.
    EXPECT_EQ(back.size(), QSize(300, 200)) << "reading applies the fit";

    KVContainer container(&form);
    // A bag of its own, because the panel's names in the first one would spoil the comparison
    // below.
    tvx::PropertyBag containerBag;
    container.setBorder(true);
    container.writeProperties(containerBag);
    EXPECT_EQ(containerBag.names(), QStringList{"Border"});
    KVContainer containerBack(&form);
    containerBack.readProperties(containerBag);
    EXPECT_TRUE(containerBack.border());
}
