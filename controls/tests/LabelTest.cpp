// KVLabel: frame, face, caption placement and clipping, the disabled look,
// the "Invalid property value" error and the saved settings.

#include "Pixels.h"

#include "controls/core/CaptionMarker.h"
#include "controls/core/ControlError.h"
#include "controls/core/DispatchTable.h"
#include "controls/core/Enums.h"
#include "controls/drawing/Colors.h"
#include "controls/label/KVLabel.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace kvcontrols;
using kvtest::Expected;

namespace {

// A test either paints a label and compares its pixels with a hand-built Expected image or an ink
// count, or drives setters, mouse input and a PropertyBag and checks what comes back. Coordinates
// are inclusive, so an 80 by 20 label has its frame on columns 0 and 79 and rows 0 and 19, with
// the caption inside that. LabelForm supplies a label that is already shown with an empty caption;
// tests about the first showing or saved settings build their own form.
const QColor kWhite(255, 255, 255);
const QColor kGrey(0x80, 0x80, 0x80);
// Differs from both bevel colours, so a rectangle that touched the frame would count frame pixels
// as ink. The caption checks therefore stay between column 1 and column 78 on the default label.
const QColor kBack(0xE0, 0xF0, 0xD0);

// Pixels in `r` that differ from the label's face colour: caption ink.
int inkIn(const QImage& image, const QRect& r) {
    return r.width() * r.height() - kvtest::countColor(image, r, kBack);
}

// The form is the label's Qt parent and deletes it, so the pointer is valid only as long as this
// object and must not be deleted by a test.
struct LabelForm {
    QWidget form;
    KVLabel* label;
    explicit LabelForm(QSize size = {80, 20}) {
        form.resize(200, 100);
        label = new KVLabel(&form);
        label->setGeometry(10, 10, size.width(), size.height());
        label->setBackColor(fromQColor(kBack));
        // Emptied before the form is shown: a label that still holds the caption marker takes its
        // object name as caption at that moment, which would put ink into the frame images.
        label->setCaption(QString());
        form.show();
    }
};

} // namespace

TEST(KVLabel, RaisedAndSunkenFrames) {
    LabelForm f;
    EXPECT_EQ(f.label->rightEdge(), 79);
    EXPECT_EQ(f.label->bottomEdge(), 19);
    Expected up(80, 20, kBack);
    // Raised and sunken frames use the same rectangle with the two bevel colours swapped, so
    // mixing up their order here would describe the other style.
    up.bevel(0, 0, 79, 19, kWhite, kGrey);
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(*f.label), up));

    f.label->setBorderStyle(BorderDown);
    Expected down(80, 20, kBack);
    down.bevel(0, 0, 79, 19, kGrey, kWhite);
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(*f.label), down));
}

// The setter, the dispatch id and the property name are three ways to the same property, and a
// refusal has to look alike through each. The values 2 and -1 lie just outside the accepted 0 and
// 1.
TEST(KVLabel, InvalidBorderStyleRaisesTheCollectionsError) {
    LabelForm f;
    const QImage before = kvtest::render(*f.label);
    QStringList reported;
    QObject::connect(f.label, &KVLabel::PropertyChanged, [&](const QString& n) { reported << n; });
    for (auto set : std::initializer_list<std::function<void()>>{
             [&] { f.label->setBorderStyle(2); },
             [&] { f.label->setPropertyByDispid(propertyDispid(1), 2); },
             [&] { f.label->setPropertyByName("borderstyle", -1); }}) {
        try {
            set();
            // Records the failure without leaving the loop, so the remaining ways in are still
            // tried.
            ADD_FAILURE() << "no error";
        } catch (const ControlError& e) {
            EXPECT_EQ(e.number(), int32_t(0x80040001u));
            // The same number read as a signed 32-bit value: 0x80040001 is 2147745793, and minus
            // 4294967296 that gives -2147221503.
            EXPECT_EQ(e.number(), -2147221503);
            EXPECT_EQ(e.description(), "Invalid property value");
        }
    }
    EXPECT_EQ(f.label->borderStyle(), 0);
    EXPECT_TRUE(reported.isEmpty());
    EXPECT_EQ(kvtest::render(*f.label), before);
    // An accepted value after the refusals shows that the connection works, so the empty list
    // above really means that nothing was reported.
    f.label->setBorderStyle(1);
    EXPECT_EQ(reported, QStringList{"Borderstyle"});
}

TEST(KVLabel, CaptionIsClippedInsideTheTextRectangle) {
    LabelForm f;
    f.label->setForeColor(0); // black
    // Without wrapping the long caption stays on one line and runs past the right edge, which is
    // what makes the clip visible.
    f.label->setWordBreak(false);
    f.label->setCaption("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    QImage image = kvtest::render(*f.label);
    EXPECT_GT(inkIn(image, QRect(QPoint(2, 2), QPoint(76, 17))), 0);
    // The right edge is 79, and 79 - 2 = 77 is the first column outside the clip, so 76 is the
    // last one that can carry ink. Column 79 is left out because the frame is there.
    EXPECT_EQ(inkIn(image, QRect(QPoint(77, 1), QPoint(78, 18))), 0) << "clipped at right - 2";
    EXPECT_EQ(inkIn(image, QRect(QPoint(1, 18), QPoint(78, 18))), 0);

    // A caption taller than the label starts at y = 2 and is clipped below.
    f.label->fontObject()->setSize(30);
    f.label->setCaption("Hg");
    image = kvtest::render(*f.label);
    // Row 1 lies between the frame on row 0 and the first text row, so ink here would mean that
    // the tall caption had been moved up to fit.
    EXPECT_EQ(inkIn(image, QRect(QPoint(1, 1), QPoint(78, 1))), 0);
    EXPECT_GT(inkIn(image, QRect(QPoint(2, 2), QPoint(76, 17))), 0);
    // Below, the limit is 19 - 2 = 17, so row 17 must already be blank although the large glyphs
    // would reach it.
    EXPECT_EQ(inkIn(image, QRect(QPoint(1, 17), QPoint(78, 18))), 0);
}

TEST(KVLabel, WordBreakWrapsAndAlignmentMovesTheCaption) {
    LabelForm f({80, 60});
    f.label->setForeColor(0);
    f.label->setCaption("aaaa bbbb cccc dddd");
    const QImage wrapped = kvtest::render(*f.label);
    // Counts rows that hold ink and not the ink itself, because a long single line would also have
    // many dark pixels but few rows.
    int rowsWithInk = 0;
    for (int y = 2; y <= 57; ++y)
        rowsWithInk += inkIn(wrapped, QRect(2, y, 75, 1)) > 0;
    EXPECT_GT(rowsWithInk, 15) << "several lines";

    f.label->setCaption("ab");
    f.label->setAlignment(AlignLeft);
    EXPECT_GT(inkIn(kvtest::render(*f.label), QRect(2, 2, 20, 56)), 0);
    f.label->setAlignment(AlignRight);
    const QImage right = kvtest::render(*f.label);
    // An empty left strip, columns 2 to 21, together with ink in columns 56 to 76 rules out both
    // left and centred placement.
    EXPECT_EQ(inkIn(right, QRect(2, 2, 20, 56)), 0);
    EXPECT_GT(inkIn(right, QRect(56, 2, 21, 56)), 0);
    f.label->setAlignment(AlignCentre);
    const QImage centre = kvtest::render(*f.label);
    EXPECT_EQ(inkIn(centre, QRect(2, 2, 20, 56)), 0);
    // Columns 30 to 49 straddle the middle of the 80-pixel label.
    EXPECT_GT(inkIn(centre, QRect(30, 2, 20, 56)), 0);
}

TEST(KVLabel, DisabledCaptionIsEmbossedAndClicksStillCome) {
    LabelForm f;
    f.label->setCaption("Name");
    f.label->setLabelEnabled(false);
    const QImage image = kvtest::render(*f.label);
    const QRect inside(QPoint(2, 2), QPoint(76, 17));
    // The frame uses white and grey too, so the count is limited to the text rectangle; there both
    // colours can come only from the embossed caption.
    EXPECT_GT(kvtest::countColor(image, inside, kWhite), 0);
    EXPECT_GT(kvtest::countColor(image, inside, kGrey), 0);

    int clicks = 0, doubleClicks = 0;
    QObject::connect(f.label, &KVLabel::Click, [&] { ++clicks; });
    QObject::connect(f.label, &KVLabel::DblClick, [&] { ++doubleClicks; });
    QTest::mouseClick(f.label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The double-click event raises DblClick and adds no Click, so after one click and one double
    // click both counters stand at 1.
    QTest::mouseDClick(f.label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubleClicks, 1);
}

TEST(KVLabel, NewLabelShowsItsInstanceName) {
    QWidget form;
    form.setProperty("TextAlign", 2); // the host's ambient alignment
    // Declared after the form so that it is destroyed first and leaves its parent; in the reverse
    // order the form would delete an object on the stack.
    KVLabel label(&form);
    label.setObjectName("lblImage");
    EXPECT_EQ(label.caption(), captionMarker());
    EXPECT_EQ(label.alignment(), AlignCentre);
    QStringList reported;
    QObject::connect(&label, &KVLabel::PropertyChanged, [&](const QString& n) { reported << n; });
    // Showing the form is what replaces the marker with the object name, and it happens without a
    // PropertyChanged report.
    form.show();
    EXPECT_EQ(label.caption(), "lblImage");
    EXPECT_TRUE(reported.isEmpty());
}

TEST(KVLabel, SettingsAreWrittenAndReadInOrder) {
    QWidget form;
    KVLabel label(&form);
    tvx::PropertyBag bag;
    label.writeProperties(bag);
    // Settings still at their defaults are not written, so each one has to be changed below before
    // its name can appear in the bag.
    EXPECT_TRUE(bag.isEmpty());
    label.setForeColor(1);
    label.setBackColor(2);
    label.setLabelEnabled(false);
    label.fontObject()->setItalic(true);
    label.setAlignment(AlignRight);
    label.setBorderStyle(BorderDown);
    label.setCaption("&Name");
    label.setWordBreak(false);
    label.writeProperties(bag);
    EXPECT_EQ(bag.names(), (QStringList{"ForeColor", "BackColor", "Enabled", "Font", "Alignment",
                                        "BorderStyle", "Caption", "WordBreak"}));
    KVLabel back(&form);
    back.readProperties(bag);
    EXPECT_EQ(back.foreColor(), 1u);
    EXPECT_EQ(back.backColor(), 2u);
    EXPECT_FALSE(back.labelEnabled());
    EXPECT_TRUE(back.fontObject()->italic());
    EXPECT_EQ(back.alignment(), AlignRight);
    EXPECT_EQ(back.borderStyle(), BorderDown);
    EXPECT_EQ(back.caption(), "&Name");
    EXPECT_FALSE(back.wordBreak());

    // A saved border style is taken as it stands; such a label has no frame.
    tvx::PropertyBag odd;
    odd.write("BorderStyle", 5, 0);
    // Reading bypasses the range check of setBorderStyle, which refuses values such as 2 with an
    // error.
    back.readProperties(odd);
    EXPECT_EQ(back.borderStyle(), 5);
}
