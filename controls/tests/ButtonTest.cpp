// KVButton: the composed look (frame, face shift, focus outline, pictures),
// presses by mouse and Space, toggles, radio groups across a form, access
// keys and the saved settings.

#include "Pixels.h"

#include "controls/button/KVButton.h"
#include "controls/core/CaptionMarker.h"
#include "controls/core/Enums.h"
#include "controls/drawing/Colors.h"
#include "controls/panels/KVContainer.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace kvcontrols;
using kvtest::Expected;

namespace {

const QColor kRed(255, 0, 0);

// One button of 60 by 24 pixels in an active window, with a counter of its clicks. The pixel
// positions in the tests below follow from this size. The connected lambda holds this, so an
// instance must not be copied or moved.
struct ButtonForm {
    QWidget form;
    KVButton* button;
    int clicks = 0;
    ButtonForm() {
        form.resize(200, 100);
        button = new KVButton(&form);
        button->setObjectName("cmdSearch");
        button->setGeometry(10, 10, 60, 24);
        // An empty caption keeps text out of the pixel comparisons; a button whose caption was
        // never set takes its object name when the form is shown.
        button->setCaption(QString());
        QObject::connect(button, &KVButton::Click, [this] { ++clicks; });
        form.show();
        QApplication::setActiveWindow(&form);
        // Widgets get the keyboard focus only in an active window, and several tests compare the
        // look with and without it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
};

QPixmap redSquare() {
    QPixmap p(4, 4);
    p.fill(kRed);
    return p;
}

// The push-button frame on (l, t, r, b): two pixels, raised or pushed.
Expected buttonFrame(int w, int h, int inset, bool pushed) {
    Expected e(w, h, colorOf(kSysButtonFace));
    const QColor hi = colorOf(kSysButtonHighlight), light = colorOf(kSys3DLight);
    const QColor shadow = colorOf(kSysButtonShadow), dark = colorOf(kSys3DDarkShadow);
    // Edges are inclusive: 60 by 24 with inset 0 ends at (59, 23), with inset 1 at (58, 22). Inset
    // 1 leaves the outer ring free for the focus outline, which the tests draw themselves.
    const int l = inset, t = inset, r = w - 1 - inset, b = h - 1 - inset;
    // A pushed frame reverses the light and dark sides of both bevels.
    if (pushed) {
        e.bevel(l, t, r, b, shadow, hi);
        e.bevel(l + 1, t + 1, r - 1, b - 1, dark, light);
    } else {
        e.bevel(l, t, r, b, hi, dark);
        e.bevel(l + 1, t + 1, r - 1, b - 1, light, shadow);
    }
    return e;
}

} // namespace

TEST(KVButtonLook, FrameAndFaceShiftFollowThePressState) {
    ButtonForm f;
    f.button->setStyle(int(ButtonStyle::Grafic));
    f.button->setPictureUp(redSquare());
    // Needed for setButtonState(down) to have an effect, since a push button ignores it.
    f.button->setMechanicalAction(int(Mechanism::Switch));
    f.form.setFocus(); // the button shows no focus outline

    // The picture sits centred on the face: (60 - 4) / 2, (24 - 4) / 2.
    Expected up = buttonFrame(60, 24, 0, false);
    up.fill(QRect(28, 10, 4, 4), kRed);
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(*f.button), up)) << "up";

    f.button->setButtonState(down);
    Expected down1 = buttonFrame(60, 24, 0, true);
    // The picture moves from (28, 10) to (29, 11) when the button is down.
    down1.fill(QRect(29, 11, 4, 4), kRed);
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(*f.button), down1)) << "down: one pixel";

    // The press gives the button the focus: outline, frame one pixel in,
    // and the face two pixels down and right.
    QTest::mousePress(f.button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 12));
    // There is no release, so the button is still held while it is rendered.
    EXPECT_EQ(f.button->pressState(), KVButton::PressedFromDown);
    Expected down2 = buttonFrame(60, 24, 1, true);
    down2.hline(0, 59, 0, Qt::black).hline(0, 59, 23, Qt::black);
    down2.vline(0, 0, 23, Qt::black).vline(59, 0, 23, Qt::black);
    down2.fill(QRect(30, 12, 4, 4), kRed);
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(*f.button), down2)) << "pressed down: two";
}

TEST(KVButtonLook, FocusOutlineAndPictures) {
    ButtonForm f;
    // Only the focus is changed here: the frame stays raised but moves in by one pixel to make
    // room for the black outline.
    f.button->setFocus();
    Expected focused = buttonFrame(60, 24, 1, false);
    focused.hline(0, 59, 0, Qt::black).hline(0, 59, 23, Qt::black);
    focused.vline(0, 0, 23, Qt::black).vline(59, 0, 23, Qt::black);
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(*f.button), focused));

    f.form.setFocus();
    f.button->setStyle(int(ButtonStyle::Grafic));
    QPixmap blue(4, 4);
    blue.fill(Qt::blue);
    f.button->setPictureUp(redSquare());
    f.button->setPictureDown(blue);
    f.button->setMechanicalAction(int(Mechanism::Switch));
    f.button->setButtonState(down);
    // All 4 * 4 = 16 pixels at the shifted place are blue, so the down picture has fully replaced
    // the up picture.
    EXPECT_EQ(kvtest::countColor(kvtest::render(*f.button), QRect(29, 11, 4, 4), Qt::blue), 16);

    // Disabled without its own picture: the up picture embossed.
    f.button->setButtonState(up);
    f.button->setButtonEnabled(false);
    Expected embossed = buttonFrame(60, 24, 0, false);
    // The highlight copy lies one pixel down and right and has to be filled first. The shadow copy
    // then covers the 3 by 3 pixels they share, as in the expected embossing.
    embossed.fill(QRect(29, 11, 4, 4), colorOf(kSysButtonHighlight));
    embossed.fill(QRect(28, 10, 4, 4), colorOf(kSysButtonShadow));
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(*f.button), embossed));
    f.button->setPictureDisabled(blue);
    // The button's own disabled picture is drawn as it is, at the unshifted place of the up state.
    EXPECT_EQ(kvtest::countColor(kvtest::render(*f.button), QRect(28, 10, 4, 4), Qt::blue), 16);
}

TEST(KVButtonLook, CaptionIsCentredAndClippedAtTheFace) {
    ButtonForm f;
    f.form.setFocus();
    const QColor face = colorOf(kSysButtonFace);
    // Counts whatever is not face colour, so the blended edges of smoothed letters count as text
    // too.
    auto ink = [&](const QImage& image, const QRect& r) {
        return r.width() * r.height() - kvtest::countColor(image, r, face);
    };
    f.button->setForeColor(0x000000FFu); // red
    f.button->setCaption("HH");
    const QImage small = kvtest::render(*f.button);
    // Inside the two-pixel frame the face runs from x = 2 to 57. The two rectangles are its left
    // and right halves, 28 pixels each, and centred text must touch both.
    EXPECT_GT(ink(small, QRect(2, 2, 28, 20)), 0);
    EXPECT_GT(ink(small, QRect(30, 2, 28, 20)), 0);
    EXPECT_EQ(ink(small, QRect(2, 2, 10, 20)), 0) << "centred, not at the left";

    f.button->setCaption("A caption much wider than the button");
    const QImage wide = kvtest::render(*f.button);
    Expected frame = buttonFrame(60, 24, 0, false);
    // Leaves the whole face out of the comparison, so what remains is the frame; any letter drawn
    // over it would make the images differ.
    frame.ignore(QRect(QPoint(2, 2), QPoint(57, 21)));
    EXPECT_TRUE(kvtest::samePixels(wide, frame)) << "the text stays inside the face";
    EXPECT_EQ(ink(wide, QRect(2, 2, 1, 20)), 0) << "drawn from x = 3";
    EXPECT_GT(ink(wide, QRect(3, 2, 3, 20)), 0);
}

TEST(KVButtonBehaviour, ValueOnAPushButtonClicksAndStaysUp) {
    ButtonForm f;
    f.button->setValue(true);
    // On a push button each assignment acts as a click, even that of false, so the count reaches 2
    // while the value stays false.
    EXPECT_EQ(f.clicks, 1);
    EXPECT_FALSE(f.button->value());
    f.button->setValue(false);
    EXPECT_EQ(f.clicks, 2);

    f.button->setButtonState(down); // a push button ignores it
    EXPECT_FALSE(f.button->value());
    f.button->setMechanicalAction(int(Mechanism::Switch));
    f.button->setButtonState(down);
    EXPECT_TRUE(f.button->value());
    // Down reads back as 0, so buttonState must not be used as a truth value; value() tells
    // whether the button is down.
    EXPECT_EQ(f.button->buttonState(), 0);
    EXPECT_EQ(f.clicks, 2) << "ButtonState raises no Click";
    f.button->setMechanicalAction(int(Mechanism::Key));
    EXPECT_FALSE(f.button->value()) << "back to a push button releases it";
}

TEST(KVButtonBehaviour, MousePressesAndDragsOutside) {
    ButtonForm f;
    f.button->setMechanicalAction(int(Mechanism::Switch));
    // Every completed click flips a switch: on at the first, off at the second, two clicks in all.
    QTest::mouseClick(f.button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(f.button->value());
    EXPECT_EQ(f.clicks, 1);
    QTest::mouseClick(f.button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(f.button->value());

    // Pressed, dragged outside, released outside: nothing happens.
    QTest::mousePress(f.button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(f.button->pressState(), KVButton::PressedFromUp);
    // x = 100 lies outside the 60 pixel wide button. The press is kept but marked as outside, and
    // coming back in restores the pressed state.
    QTest::mouseMove(f.button, QPoint(100, 5));
    EXPECT_EQ(f.button->pressState(), KVButton::PressedFromUpOutside);
    QTest::mouseMove(f.button, QPoint(6, 5));
    EXPECT_EQ(f.button->pressState(), KVButton::PressedFromUp);
    QTest::mouseMove(f.button, QPoint(100, 5));
    QTest::mouseRelease(f.button, Qt::LeftButton, Qt::NoModifier, QPoint(100, 5));
    EXPECT_FALSE(f.button->value());
    // Still the two clicks from before the drag.
    EXPECT_EQ(f.clicks, 2);
    EXPECT_EQ(f.button->pressState(), KVButton::Idle);
}

TEST(KVButtonBehaviour, SpaceKeyPressesAndReleaseClicks) {
    ButtonForm f;
    f.button->setFocus();
    QTest::keyPress(f.button, Qt::Key_Space);
    EXPECT_EQ(f.button->pressState(), KVButton::PressedFromUp);
    QTest::keyRelease(f.button, Qt::Key_Space);
    // The click comes with the release, not with the press, and a push button is up again
    // afterwards.
    EXPECT_EQ(f.clicks, 1);
    EXPECT_FALSE(f.button->value());

    f.button->setMechanicalAction(int(Mechanism::Switch));
    QTest::keyClick(f.button, Qt::Key_Space);
    EXPECT_TRUE(f.button->value());
    // A Space release without a press here still clicks.
    QTest::keyRelease(f.button, Qt::Key_Space);
    // One click from the push button, one from the switch and one from the lone release. The last
    // leaves the value alone, because toggling also needs the press.
    EXPECT_EQ(f.clicks, 3);
    EXPECT_TRUE(f.button->value());
}

TEST(KVButtonBehaviour, DisabledButtonIgnoresInput) {
    ButtonForm f;
    int mouseDowns = 0;
    QObject::connect(f.button, &KVButton::MouseDown,
                     [&](int&, int&, float&, float&) { ++mouseDowns; });
    f.button->setMechanicalAction(int(Mechanism::Switch));
    f.button->setButtonEnabled(false);
    // A disabled button must not take the focus by Tab or by mouse either.
    EXPECT_EQ(f.button->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(f.button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::keyClick(f.button, Qt::Key_Space);
    f.button->setValue(true); // the value changes, the event stays away
    EXPECT_EQ(f.clicks, 0);
    EXPECT_EQ(mouseDowns, 0);
    // Only user input is blocked: code can still set the value, but without a Click.
    EXPECT_TRUE(f.button->value());
}

TEST(KVButtonGroup, ValueReleasesTheOtherMembersAcrossTheForm) {
    QWidget form;
    KVContainer row(&form);
    // Two members sit in the container and one directly on the form, so releasing must reach
    // across parents. Form and container are declared first because locals are destroyed in
    // reverse order, and a parent destroyed earlier would delete children that live on the stack.
    KVButton a(&form), b(&row), c(&row), other(&form);
    int otherClicks = 0;
    for (KVButton* member : {&a, &b, &c})
        member->setGroupNumber(1);
    other.setGroupNumber(2);
    // Despite its name the counter follows b and c, the members that a will release, and not the
    // button called other.
    QObject::connect(&b, &KVButton::Click, [&] { ++otherClicks; });
    QObject::connect(&c, &KVButton::Click, [&] { ++otherClicks; });
    EXPECT_EQ(a.mechanicalAction(), 1) << "a group member is a toggle";

    other.setValue(true);
    b.setValue(true);
    EXPECT_TRUE(b.value());
    // b was set directly, so it raised its one Click; the count must still be 1 after a releases
    // it.
    EXPECT_EQ(otherClicks, 1);
    a.setValue(true);
    EXPECT_TRUE(a.value());
    EXPECT_FALSE(b.value()) << "released by the walk";
    EXPECT_FALSE(c.value());
    EXPECT_TRUE(other.value()) << "another group";
    EXPECT_EQ(otherClicks, 1) << "released members raise no Click";

    // A down member cannot be released ...
    int aClicks = 0;
    QObject::connect(&a, &KVButton::Click, [&] { ++aClicks; });
    a.setValue(false);
    EXPECT_TRUE(a.value());
    // The attempt raises a Click although the value does not change.
    EXPECT_EQ(aClicks, 1);
    // ... unless AllowAllUp is set.
    a.setAllowAllUp(true);
    a.setValue(false);
    EXPECT_FALSE(a.value());
}

TEST(KVButtonGroup, GroupNumberForcesTheToggleAndNegativeGroupsStillRelease) {
    QWidget form;
    KVButton a(&form), b(&form);
    a.setGroupNumber(3);
    a.setMechanicalAction(int(Mechanism::Key));
    // Key is refused while the group number is positive, and the action stays at 1.
    EXPECT_EQ(a.mechanicalAction(), 1);

    a.setGroupNumber(-1);
    b.setGroupNumber(-1);
    EXPECT_EQ(b.mechanicalAction(), 0) << "a negative group does not force Switch";
    // With a negative group the switch action has to be set by hand, or setButtonState(down) would
    // be ignored.
    a.setMechanicalAction(int(Mechanism::Switch));
    b.setMechanicalAction(int(Mechanism::Switch));
    EXPECT_EQ(b.mechanicalAction(), 1);
    b.setButtonState(down);
    a.setButtonState(down);
    EXPECT_TRUE(a.value());
    // Setting a down released b, so negative numbers form a group as well.
    EXPECT_FALSE(b.value());
}

TEST(KVButtonGroup, ClickingADownMemberKeepsItDown) {
    ButtonForm f;
    f.button->setGroupNumber(1);
    f.button->setButtonState(down);
    QTest::mousePress(f.button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // A member that is already down cannot be pressed further, so the mouse press leaves the state
    // idle, yet the release still raises Click.
    EXPECT_EQ(f.button->pressState(), KVButton::Idle) << "no pressed look";
    QTest::mouseRelease(f.button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(f.button->value());
    EXPECT_EQ(f.clicks, 1);
}

TEST(KVButtonAccessKey, DerivedFromTheCaption) {
    // A doubled ampersand is a plain character and is skipped as a pair: in "&&&x" the third one
    // marks x. A trailing ampersand marks nothing, and the key is returned in lower case.
    const std::pair<QString, QChar> cases[] = {
        {"&Save", u's'}, {"Save", QChar()}, {"A&&B", QChar()},
        {"&&&x", u'x'},  {"x&", QChar()},   {"Sa&ve", u'v'},
    };
    for (const auto& [caption, key] : cases)
        EXPECT_EQ(KVButton::accessKeyOf(caption), key) << caption.toStdString();
}

TEST(KVButtonAccessKey, AltKeyClicksAndTogglesASwitch) {
    ButtonForm f;
    f.button->setCaption("&Suchen");
    f.button->setMechanicalAction(int(Mechanism::Switch));
    // The key is sent to the form, not the button, so the access key must work from anywhere in
    // the window.
    QTest::keyClick(&f.form, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(f.clicks, 1);
    EXPECT_TRUE(f.button->value());

    f.button->setDefaultButton(true);
    // Return on the form acts on the default button like a click, which turns the switch off
    // again.
    QTest::keyClick(&f.form, Qt::Key_Return);
    EXPECT_EQ(f.clicks, 2);
    EXPECT_FALSE(f.button->value());
}

TEST(KVButtonPersistence, MarkerOrderAndRoundTrip) {
    QWidget form;
    KVButton fresh(&form);
    fresh.setObjectName("cmdClose");
    // Until the form is shown, an unset caption reads as a marker; showing it puts the object name
    // in its place and reports the change.
    EXPECT_EQ(fresh.caption(), captionMarker());
    tvx::PropertyBag bag;
    fresh.writeProperties(bag);
    // A button with default settings writes nothing, not even the marker. The empty bag is used
    // again below, where its exact content is compared.
    EXPECT_TRUE(bag.isEmpty());
    QStringList reported;
    QObject::connect(&fresh, &KVButton::PropertyChanged, [&](const QString& n) { reported << n; });
    form.show();
    EXPECT_EQ(fresh.caption(), "cmdClose");
    EXPECT_TRUE(reported.contains("Caption"));

    KVButton b(&form);
    // The group comes first because it makes the button a switch; otherwise the down state on the
    // next line would be ignored.
    b.setGroupNumber(2);
    b.setButtonState(down);
    b.setStyle(1);
    b.setCaption("&Go");
    b.setButtonEnabled(false);
    b.setForeColor(0x8000);
    b.setPictureDisabled(redSquare());
    b.setPictureDown(redSquare());
    b.setPictureUp(redSquare());
    b.fontObject()->setBold(true);
    b.setAllowAllUp(true);
    b.writeProperties(bag);
    // The order of the names is part of the check. MechanicalAction appears although it was never
    // set here, because the group number forced it to 1.
    EXPECT_EQ(bag.names(), (QStringList{"Value", "GroupNumber", "Style", "Caption", "Enabled",
                                        "ForeColor", "MechanicalAction", "PictureDisabled",
                                        "PictureDown", "PictureUp", "Font", "AllowAllUp"}));
    KVButton back(&form);
    back.readProperties(bag);
    EXPECT_TRUE(back.value());
    EXPECT_EQ(back.groupNumber(), 2);
    EXPECT_EQ(back.style(), 1);
    EXPECT_EQ(back.caption(), "&Go");
    // The access key is not among the saved names, so reading the caption must derive it anew.
    EXPECT_EQ(back.accessKey(), u'g');
    EXPECT_FALSE(back.buttonEnabled());
    EXPECT_EQ(back.foreColor(), 0x8000u);
    EXPECT_EQ(back.mechanicalAction(), 1);
    EXPECT_EQ(back.pictureUp().toImage().pixelColor(1, 1), kRed);
    EXPECT_TRUE(back.fontObject()->bold());
    EXPECT_TRUE(back.allowAllUp());
}
