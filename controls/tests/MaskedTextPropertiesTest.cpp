// The outside interface of the masked field: events and their arguments,
// focus colours, selection properties and the settings saved with a form.

#include "FieldFixture.h"

#include "controls/core/ControlError.h"
#include "controls/core/Enums.h"
#include "controls/drawing/Colors.h"

#include "Pixels.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using kvcontrols::KVMaskedText;
using kvtest::FieldFixture;

// The tests connect to the field's signals, whose arguments are references, then play keys, clicks
// or focus changes and compare what was reported. In masked mode the field has already dealt with
// a key when the signal arrives, so overwriting the argument has no effect; in plain mode the
// signal comes first and its argument decides what is typed. The later tests check setters, their
// reports and their limits, send settings through a PropertyBag into a second field, and compare
// the painted border pixel by pixel.
TEST(MaskedTextEvents, MaskedModeRaisesCopiesAfterItsOwnHandling) {
    FieldFixture f;
    f.setUp("##.##.####", "", 0, 0);
    std::vector<std::pair<int, int>> keyDowns;
    std::vector<int> keyPresses;
    QObject::connect(&f.field(), &KVMaskedText::KeyDown, [&](int& code, int& shift) {
        keyDowns.emplace_back(code, shift);
        code = 0; // a copy: changes nothing
    });
    QObject::connect(&f.field(), &KVMaskedText::KeyPress, [&](int& ascii) {
        keyPresses.push_back(ascii);
        ascii = 0;
    });
    f.keys("1x{Enter}");
    EXPECT_EQ(f.text(), "1 .  .    ");
    // KeyDown carries the key, so a typed x arrives as X with shift 0, while KeyPress below
    // carries the character itself.
    EXPECT_EQ(keyDowns, (std::vector<std::pair<int, int>>{{'1', 0}, {'X', 0}, {13, 0}}));
    EXPECT_EQ(keyPresses, (std::vector<int>{'1', 'x', 13})); // refused and Enter included
}

TEST(MaskedTextEvents, PlainModeLetsTheHostChangeOrCancelTheKey) {
    FieldFixture f;
    f.setUp(QString(), "", 0, 0);
    QObject::connect(&f.field(), &KVMaskedText::KeyDown, [&](int& code, int&) {
        // Setting the code to 0 cancels the key before a character is made of it, so the q reaches
        // neither KeyPress nor the text. The a is then turned into b, and c passes unchanged.
        if (code == 'Q')
            code = 0;
    });
    QObject::connect(&f.field(), &KVMaskedText::KeyPress, [&](int& ascii) {
        if (ascii == 'a')
            ascii = 'b';
    });
    f.keys("qac");
    EXPECT_EQ(f.text(), "bc");
}

TEST(MaskedTextEvents, ChangeKeyUpMouseAndClick) {
    FieldFixture f;
    f.setUp("##.##.####", "12.05.2000", 1, 0);
    int changes = 0, clicks = 0, doubleClicks = 0;
    std::vector<int> mouseDowns, keyUps;
    QObject::connect(&f.field(), &KVMaskedText::Change, [&] { ++changes; });
    QObject::connect(&f.field(), &KVMaskedText::Click, [&] { ++clicks; });
    QObject::connect(&f.field(), &KVMaskedText::DblClick, [&] { ++doubleClicks; });
    QObject::connect(&f.field(), &KVMaskedText::KeyUp,
                     [&](int& code, int&) { keyUps.push_back(code); });
    QObject::connect(&f.field(), &KVMaskedText::MouseDown,
                     [&](int& button, int&, float& x, float&) {
                         mouseDowns.push_back(button);
                         // The position is relative to the text box and matches the click at x = 7
                         // below.
                         EXPECT_FLOAT_EQ(x, 7);
                     });
    f.keys("{Del}");
    // Only a lower limit, because one Delete may change the text box more than once on the way to
    // the final text.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(keyUps, std::vector<int>{46});
    QWidget* box = f.field().innerTextBox();
    // A double click: the first click, then the second press arrives as the
    // double click itself, which raises DblClick and no MouseDown or Click.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(7, 5));
    QTest::mouseDClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(7, 5));
    // Button 1 is the left one, reported once: the double click adds no second entry.
    EXPECT_EQ(mouseDowns, (std::vector<int>{1}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubleClicks, 1);
}

TEST(MaskedTextProperties, FocusSwitchesTheBackgroundColour) {
    // The counters outlive the field: it loses its focus once more while the
    // fixture is taken down.
    int gained = 0, lost = 0;
    FieldFixture f;
    QWidget other(&f.form());
    other.setFocusPolicy(Qt::StrongFocus);
    // A second widget that accepts the focus is needed so that the field can lose it while the
    // form stays open.
    other.show();
    QLineEdit* box = f.field().innerTextBox();
    QObject::connect(&f.field(), &KVMaskedText::GotFocus, [&] { ++gained; });
    QObject::connect(&f.field(), &KVMaskedText::LostFocus, [&] { ++lost; });
    // The colour numbers hold blue, green and red from high to low, so 0x0000FFFF is red plus
    // green and 0x00FF0000 is blue.
    f.field().setActiveBackColor(0x0000FFFFu); // yellow
    f.field().setBackColor(0x00FF0000u);       // blue
    other.setFocus();
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(0, 0, 255));
    f.field().setFocus();
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 255, 0));
    f.field().setBackColor(0x0000FF00u); // at once, also while focused
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(0, 255, 0));
    f.field().setActiveBackColor(0x000000FFu); // only at the next focus
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(0, 255, 0));
    other.setFocus();
    f.field().setFocus();
    // The active colour set while the field was focused is used only now, after the focus has left
    // and come back.
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 0, 0));
    // Showing the active colour changes the text box palette and not the stored BackColor, which
    // is needed again when the focus leaves.
    EXPECT_EQ(f.field().backColor(), 0x0000FF00u);
    EXPECT_EQ(gained, 2); // the extender's focus events
    // The field already had the focus when the signals were connected, so the first move to the
    // other widget counts as well.
    EXPECT_EQ(lost, 2);
}

TEST(MaskedTextProperties, SelectionIsClampedAndEnumsAreChecked) {
    FieldFixture f;
    f.setUp(QString(), "abcdef");
    f.field().setSelStart(-3);
    EXPECT_EQ(f.caret(), 0);
    f.field().setSelStart(99);
    EXPECT_EQ(f.caret(), 6);
    f.field().setSelStart(2);
    f.field().setSelLength(-1);
    EXPECT_EQ(f.selection(), 0);
    f.field().setSelLength(99);
    // The length is limited to what follows the start: 6 characters minus start 2 leaves 4.
    EXPECT_EQ(f.selection(), 4);
    // Unlike the selection, which is clamped, these properties refuse a value outside their range
    // and keep the old one. The value 3 is too large for each of the three.
    for (auto set : {&KVMaskedText::setAlignment, &KVMaskedText::setAppearance,
                     &KVMaskedText::setBorderStyle}) {
        EXPECT_THROW((f.field().*set)(3), kvcontrols::ControlError);
    }
    EXPECT_EQ(f.field().alignment(), 0);
    EXPECT_EQ(f.field().appearance(), 1);
    EXPECT_EQ(f.field().borderStyle(), 1);
}

TEST(MaskedTextProperties, SettersReportTheirNames) {
    FieldFixture f;
    QStringList reported;
    QObject::connect(&f.field(), &KVMaskedText::PropertyChanged,
                     [&](const QString& name) { reported << name; });
    f.field().setEditMask("##");
    // The length follows from the mask and is reported before it. Laying the text on again and
    // resetting the selection come after that, so a listener to Mask cannot yet count on the later
    // reports.
    EXPECT_EQ(reported, (QStringList{"MaxLength", "Mask", "Text", "SelStart", "SelLength"}));
    reported.clear();
    f.field().setMaxLength(3);
    // Only the last report is checked, since setting a length also builds a mask, which makes
    // reports of its own.
    EXPECT_EQ(reported.last(), "MaxLength");
    reported.clear();
    f.field().setText("x");
    EXPECT_EQ(reported, (QStringList{"Text", "SelStart", "SelLength"}));
}

TEST(MaskedTextPersistence, SavesOnlyWhatDiffersAndLoadsInMaskedMode) {
    tvx::PropertyBag bag;
    {
        FieldFixture f;
        f.setUp("##.##.####", "12.05.2000");
        f.field().writeProperties(bag);
    }
    // The first field is gone by now, so the bag alone carries the state. Selection and colours
    // are missing because they were left at their defaults.
    EXPECT_EQ(bag.names(), (QStringList{"Mask", "Text", "MaxLength"}));

    QWidget form;
    KVMaskedText loaded(&form);
    loaded.readProperties(bag);
    EXPECT_FALSE(loaded.plainMode());
    EXPECT_EQ(loaded.text(), "12.05.2000");
    EXPECT_EQ(loaded.maxLength(), 10);
    // The mode, text and length are known right after reading, but code that needs the classes has
    // to wait until the field has been shown.
    EXPECT_EQ(loaded.positionClasses(), QString()); // built when shown
    form.show();
    EXPECT_EQ(loaded.positionClasses(), "##K##K####");
    // Building the template at the first showing must not alter the text that was loaded.
    EXPECT_EQ(loaded.text(), "12.05.2000");
}

TEST(MaskedTextPersistence, WriteOrderPlainFieldsAndPasswords) {
    QWidget form;
    KVMaskedText field(&form);
    tvx::PropertyBag bag;
    field.writeProperties(bag);
    EXPECT_TRUE(bag.isEmpty()) << "a new field saves nothing";

    field.setActiveBackColor(1);
    field.setFieldEnabled(false);
    field.fontObject()->setBold(true);
    // The list is set before the mask and the text, because the ? positions take only characters
    // from it and would show AB as blanks otherwise.
    field.setCharList("AB");
    field.setEditMask("??");
    field.setForeColor(2);
    field.setAlignment(2);
    field.setAppearance(0);
    field.setBackColor(3);
    field.setBorderStyle(0);
    field.setText("AB");
    // Set after the text, since setting the text resets both selection properties.
    field.setSelStart(1);
    field.setSelLength(1);
    field.writeProperties(bag);
    // Each property above was moved off its default, so the full list appears. The selection is
    // written before the text it refers to.
    EXPECT_EQ(bag.names(),
              (QStringList{"ActiveBackColor", "Enabled", "Font", "Mask", "CharList", "ForeColor",
                           "Alignment", "Appearance", "BackColor", "BorderStyle", "SelStart",
                           "SelLength", "Text", "MaxLength"}));

    KVMaskedText back(&form);
    back.readProperties(bag);
    EXPECT_EQ(back.activeBackColor(), 1u);
    EXPECT_FALSE(back.fieldEnabled());
    EXPECT_TRUE(back.fontObject()->bold());
    EXPECT_EQ(back.editMask(), "??");
    EXPECT_EQ(back.charList(), "AB");
    EXPECT_EQ(back.foreColor(), 2u);
    EXPECT_EQ(back.alignment(), 2);
    EXPECT_EQ(back.appearance(), 0);
    EXPECT_EQ(back.backColor(), 3u);
    EXPECT_EQ(back.borderStyle(), 0);
    EXPECT_EQ(back.text(), "AB");
    // Although setText resets the selection, reading must end with the saved start and length and
    // not with 0.
    EXPECT_EQ(back.selStart(), 1);
    EXPECT_EQ(back.selLength(), 1);

    // The border style is read as "Borderstyle": any case finds it.
    tvx::PropertyBag odd;
    odd.write("BORDERSTYLE", 0, 1);
    KVMaskedText cased(&form);
    cased.readProperties(odd);
    EXPECT_EQ(cased.borderStyle(), 0);

    // A password field never writes its text.
    field.setPasswordChar("*");
    field.writeProperties(bag);
    // The bag still held AB from the earlier write, so writing must also take an old entry out and
    // not merely skip the text.
    EXPECT_FALSE(bag.contains("Text"));
    EXPECT_EQ(bag.read("PasswordChar", QString()).toString(), "*");

    // A plain field writes neither mask nor length and loads plain.
    tvx::PropertyBag plainBag;
    KVMaskedText plain(&form);
    plain.setText("free");
    plain.writeProperties(plainBag);
    // Without Mask and MaxLength in the bag the loaded field has nothing to build a template from,
    // and so it comes back in plain mode.
    EXPECT_EQ(plainBag.names(), QStringList{"Text"});
    KVMaskedText plainBack(&form);
    plainBack.readProperties(plainBag);
    EXPECT_TRUE(plainBack.plainMode());
    EXPECT_EQ(plainBack.text(), "free");
}

TEST(MaskedTextProperties, ExtenderToolTipReachesTheTextBoxWhenShown) {
    QWidget form;
    KVMaskedText field(&form);
    field.setToolTip("Datum");
    EXPECT_TRUE(field.innerTextBox()->toolTip().isEmpty());
    form.show();
    EXPECT_EQ(field.innerTextBox()->toolTip(), "Datum");
    field.setToolTip("later");
    // The tip is copied once, when the field is shown; a later change stays with the outer
    // control.
    EXPECT_EQ(field.innerTextBox()->toolTip(), "Datum");
}

TEST(MaskedTextLook, BackgroundAndFlatBorder) {
    QWidget form;
    form.resize(200, 60);
    KVMaskedText field(&form);
    field.setGeometry(0, 0, 80, 22);
    // Red and green are FF and blue is C0, the same colour as the QColor on the next line with its
    // bytes in the opposite order.
    field.setBackColor(0x00C0FFFFu); // light yellow
    const QColor back(0xFF, 0xFF, 0xC0);

    field.setBorderStyle(int(kvcontrols::BORDERSTYLETYPE::None));
    // Without a border the background has to reach the outermost pixels, so the expected image is
    // one plain fill.
    kvtest::Expected plain(80, 22, back);
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(field), plain)) << "no border";

    field.setAppearance(kvcontrols::TwoD);
    field.setBorderStyle(int(kvcontrols::BORDERSTYLETYPE::Solid));
    kvtest::Expected flat(80, 22, back);
    // Goes through colorOf because a number with the top bit set names a system colour and holds
    // no red, green and blue of its own.
    const QColor frame = kvcontrols::colorOf(0x80000006u);
    // The lines run on the outermost pixels of the 80 by 22 field: rows 0 and 21, columns 0 and
    // 79.
    flat.hline(0, 79, 0, frame)
        .hline(0, 79, 21, frame)
        .vline(0, 0, 21, frame)
        .vline(79, 0, 21, frame);
    EXPECT_TRUE(kvtest::samePixels(kvtest::render(field), flat)) << "flat one-pixel border";
}
