// The mask model: templates, classes, and how Mask, MaxLength, CharList and
// Text lay a value onto the template.

#include "FieldFixture.h"

#include "controls/core/ControlError.h"

#include <gtest/gtest.h>

using kvcontrols::ControlError;
using kvtest::FieldFixture;

// The tests give a field a mask, a length or a text and read back the shown text, the class of
// each position and the length. A text is laid on position by position: a literal keeps its place,
// an input takes its character or stays blank, and what is too long is cut. So 12052000 loses the
// digits that fall on the points and shows 12.52.00. A new mask does the same with the text
// already shown, literals included, while an empty mask or a length of 0 ends masking and keeps
// the text.
TEST(MaskModel, TemplatesClassesAndTextSetting) {
    struct Case {
        QString mask;
        QString charList;
        QString text;
        QString shown;
        // One letter per position, with K for a literal. A backslash in the mask makes the next
        // character a literal and takes no position itself, so \#K* has the classes KK* and length
        // 3; a backslash at the very end adds nothing.
        QString classes;
        int maxLength;
    };
    const Case cases[] = {
        {"##.##.####", "", "", "  .  .    ", "##K##K####", 10},
        {"##.##.####", "", "12.05.2000", "12.05.2000", "##K##K####", 10},
        {"##.##.####", "", "12052000", "12.52.00  ", "##K##K####", 10}, // laid on, not flowed
        {"##.##.####", "", "1", "1 .  .    ", "##K##K####", 10},
        {"##.##.####", "", "12.05.2000999", "12.05.2000", "##K##K####", 10},
        {"UU-###", "", "ab-123", "AB-123", "UUK###", 6},
        {"UU-###", "", "a1-12x", "A -12 ", "UUK###", 6},
        {"LL", "", "\u00C4B", "\u00E4b", "LL", 2},
        {"LL", "", "\u00DF\u00E9", "  ", "LL", 2},
        {"UU", "", "\u00FCz", "\u00DCZ", "UU", 2},
        {"%%%%", "", "0a9-", "0 9 ", "%%%%", 4},
        {"####", "", ",.-+", ",.-+", "####", 4},
        {"#", "", "e", " ", "#", 1},
        {"??", "AB", "Ab", "A ", "??", 2},
        {"??", "", "AB", "  ", "??", 2},
        {"**", "", "x ", "x ", "**", 2},
        {"\\\\#", "", "\\5", "\\5", "K#", 2},
        {"##\\", "", "12", "12", "##", 2},
        {"\\#K*", "", "#Kz", "#Kz", "KK*", 3},
    };
    FieldFixture f;
    for (const auto& c : cases) {
        // The order matters: the list must be in place before the text is laid on, because
        // changing it later does not filter the text again, and the text needs the mask it is laid
        // onto.
        f.field().setCharList(c.charList);
        f.field().setEditMask(c.mask);
        f.field().setText(c.text);
        const auto where = (c.mask + " <- " + c.text).toStdString();
        EXPECT_EQ(f.text(), c.shown) << where;
        EXPECT_EQ(f.field().positionClasses(), c.classes) << where;
        EXPECT_EQ(f.field().maxLength(), c.maxLength) << where;
        EXPECT_FALSE(f.field().plainMode()) << where;
        EXPECT_EQ(f.caret(), 0) << where;
    }
}

TEST(MaskModel, ChangingTheMaskLaysTheOldTextOntoTheNewTemplate) {
    FieldFixture f;
    f.setUp("##.##.####", "12.05.2000");
    f.field().setEditMask("%%%%");
    EXPECT_EQ(f.text(), "12 0"); // the point at position 3 is refused by %
    f.setUp("##.##.####", "12.05.2000");
    f.field().setEditMask("####");
    EXPECT_EQ(f.text(), "12.0"); // # accepts the point
}

TEST(MaskModel, EmptyMaskSwitchesToPlainModeAndKeepsTheShownText) {
    FieldFixture f;
    f.setUp("##.##.####", "1");
    f.field().setEditMask(QString());
    EXPECT_TRUE(f.field().plainMode());
    // A length of 0 goes with plain mode, and the points of the old template are now ordinary
    // characters.
    EXPECT_EQ(f.field().maxLength(), 0);
    EXPECT_EQ(f.text(), "1 .  .    ");
}

TEST(MaskModel, MaxLengthMakesAnAsteriskMask) {
    FieldFixture f;
    f.setUp(QString(), "abcdefg");
    f.field().setMaxLength(5);
    // In plain mode a positive length is turned into a mask of that many asterisks, so longer text
    // is cut and shorter text is filled up with blanks.
    EXPECT_EQ(f.field().editMask(), "*****");
    EXPECT_EQ(f.text(), "abcde");
    EXPECT_FALSE(f.field().plainMode());

    f.setUp(QString(), "ab");
    f.field().setMaxLength(5);
    EXPECT_EQ(f.text(), "ab   ");

    f.setUp("##.##.####", "12.05.2000");
    f.field().setMaxLength(0);
    EXPECT_TRUE(f.field().plainMode());
    EXPECT_EQ(f.text(), "12.05.2000");
    f.field().setSelStart(10);
    // Under the mask these letters would have been dropped, both as letters and because position
    // 10 lies behind the last input.
    f.keys("xy");
    EXPECT_EQ(f.text(), "12.05.2000xy"); // free editing now
}

TEST(MaskModel, NegativeMaxLengthIsRefusedAndChangesNothing) {
    FieldFixture f;
    f.setUp("##.##.####", "12.05.2000");
    try {
        f.field().setMaxLength(-1);
        FAIL() << "no error";
    } catch (const ControlError& e) {
        EXPECT_EQ(e.number(), kvcontrols::kErrTextBoxInvalidValue);
        EXPECT_EQ(e.description(), "Invalid property value");
    }
    // The refusal has to come before the mask is replaced, or the field would lose its template to
    // a length it did not accept.
    EXPECT_EQ(f.field().editMask(), "##.##.####");
    EXPECT_EQ(f.field().maxLength(), 10);
    EXPECT_EQ(f.text(), "12.05.2000");
}

TEST(MaskModel, CharListTakesEffectForTheNextCharacterOnly) {
    FieldFixture f;
    f.field().setCharList("AB");
    f.setUp("???", "AB");
    f.field().setCharList("C");
    EXPECT_EQ(f.text(), "AB "); // not re-filtered
    f.field().setSelStart(2);
    // The A is now refused and leaves the caret at 2, so the C is the character that lands there.
    f.keys("AC");
    EXPECT_EQ(f.text(), "ABC");
}
