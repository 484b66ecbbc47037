// The editing rules of a masked field, driven through key events: keys in,
// shown text and caret out.

#include "FieldFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

using kvtest::FieldFixture;

namespace {

// A case goes through the field as text in, keys in, text and caret out: runCases lays the text
// onto the mask, places the selection, plays the keys and compares the result. Positions count
// literals as well as inputs, and blanks in the shown text are unfilled inputs, so trailing spaces
// matter. Key editing and caret movement are tables over this struct. The clipboard, text box
// menu, focus and input method tests use the fixture directly, because they involve events or
// state outside the field.
struct EditCase {
    const char* what;
    QString mask;
    QString text;
    int selStart;
    int selLength;
    QString keys;
    QString shown;
    int caret;
    // The selection expected afterwards, 0 unless a case says otherwise. With a selection, the
    // caret value is its start: Shift+End from 3 gives caret 3 and selection 7.
    int selection = 0;
};

// One field serves a whole table, so a case relies on setUp to replace the mask, text and
// selection left by the case before it.
void runCases(std::initializer_list<EditCase> cases) {
    FieldFixture f;
    for (const auto& c : cases) {
        f.setUp(c.mask, c.text, c.selStart, c.selLength);
        f.keys(c.keys);
        EXPECT_EQ(f.text(), c.shown) << c.what;
        EXPECT_EQ(f.caret(), c.caret) << c.what;
        EXPECT_EQ(f.selection(), c.selection) << c.what;
    }
}

// Ten positions: the input groups are 0-1, 3-4 and 6-9, and the literal points stand at 2 and 5.
const QString kDate = QStringLiteral("##.##.####");

} // namespace

// Inserting pushes characters right only as far as the next literal. A 9 typed at 0 moves the 1 to
// position 1, and the 2 drops out without touching the next group. Over a selection the push is as
// long as the selection: in ABCDE with BCD selected, B moves from 1 to 4, C, D and E fall out, x
// lands on 1, and 2 and 3 stay blank.
TEST(MaskEditing, TypingInsertsInsideTheGroupAndSkipsLiterals) {
    runCases({
        {"typing a date skips the points", kDate, "", 0, 0, "1205", "12.05.    ", 6},
        {"inserting pushes the group's last digit out", kDate, "12.05.2000", 0, 0, "9",
         "91.05.2000", 1},
        {"a literal position takes nothing", kDate, "12.05.2000", 2, 0, "7", "12.05.2000", 2},
        {"refused characters are dropped", kDate, "", 0, 0, "a", "  .  .    ", 0},
        {"nothing is typed at the end", kDate, "12.05.2000", 10, 0, "1", "12.05.2000", 10},
        {"letters are converted", "UU-###", "", 0, 0, "ab1", "AB-1  ", 4},
        {"insert mode over a selection pushes the rest right", "*****", "ABCDE", 1, 3, "x", "Ax  B",
         2},
        {"a selection starting on a literal starts at the next input", kDate, "12.05.2000", 2, 3,
         "7", "12.7 .2000", 4},
        {"Enter changes nothing", kDate, "12.05.2000", 3, 0, "{Enter}", "12.05.2000", 3},
        {"Escape removes the selection", kDate, "12.05.2000", 3, 2, "{Esc}", "12.05.2000", 3},
        {"Up and Down do nothing", kDate, "12.05.2000", 3, 0, "{Up}{Down}", "12.05.2000", 3},
    });
}

// Left and Right step from input to input, so 3 goes to 1 and back across the point. Home goes to
// the first input, position 1 in (###), but End goes behind the last character even if that is a
// literal, here to 5.
TEST(MaskEditing, CaretMovesByInputPositions) {
    runCases({
        {"Left skips the point", kDate, "12.05.2000", 3, 0, "{Left}", "12.05.2000", 1},
        {"Right skips the point", kDate, "12.05.2000", 1, 0, "{Right}", "12.05.2000", 3},
        {"Home", kDate, "12.05.2000", 7, 0, "{Home}", "12.05.2000", 0},
        {"End", kDate, "12.05.2000", 3, 0, "{End}", "12.05.2000", 10},
        {"Right at the end stays", kDate, "12.05.2000", 10, 0, "{Right}", "12.05.2000", 10},
        {"Left at the start stays", kDate, "12.05.2000", 0, 0, "{Left}", "12.05.2000", 0},
        {"Home on a leading literal", "(###)", "", 4, 0, "{Home}", "(   )", 1},
        {"End on a trailing literal", "(###)", "", 1, 0, "{End}", "(   )", 5},
        {"Shift+End extends the selection", kDate, "12.05.2000", 3, 0, "{S-End}", "12.05.2000", 3,
         7},
    });
}

// Removing characters pulls the rest of the group left and fills its end with blanks: 12345
// without the 2 becomes 1345 and a blank. A selection that crosses a literal is blanked in place,
// since nothing moves from one group to another. Backspace first steps to the previous input, so
// from 3 it passes over the point and removes the 2 at position 1.
TEST(MaskEditing, DeleteAndBackspaceCloseTheGapInsideTheGroup) {
    runCases({
        {"Delete", kDate, "12.05.2000", 1, 0, "{Del}", "1 .05.2000", 1},
        {"Delete pulls the group together", "#####", "12345", 1, 0, "{Del}", "1345 ", 1},
        {"Delete of a selection", "#####", "12345", 1, 2, "{Del}", "145  ", 1},
        {"Delete before a literal", kDate, "12.05.2000", 2, 0, "{Del}", "12.05.2000", 2},
        {"Delete over groups blanks them", kDate, "12.05.2000", 1, 4, "{Del}", "1 .  .2000", 1},
        {"Delete of a selected literal blanks the next input", "#--#", "1--2", 1, 1, "{Del}",
         "1-- ", 1},
        {"Backspace after a point", kDate, "12.05.2000", 3, 0, "{BS}", "1 .05.2000", 1},
        {"Backspace at the start", kDate, "12.05.2000", 0, 0, "{BS}", "12.05.2000", 0},
        {"Backspace with only literals to the left", "(###)", "(123)", 1, 0, "{BS}", "(123)", 1},
        {"Backspace of the first character", kDate, "12.05.2000", 0, 1, "{BS}", "2 .05.2000", 0},
        {"Backspace of a selection over groups", kDate, "12.05.2000", 3, 7, "{BS}", "12.  .    ",
         3},
        {"Backspace pulls the group together", "#####", "12345", 3, 0, "{BS}", "1245 ", 2},
    });
}

TEST(MaskEditing, ClipboardCommands) {
    // The clipboard is shared by the whole application, so the steps put their own text on it
    // before relying on its content.
    QClipboard* clipboard = QApplication::clipboard();
    FieldFixture f;
    auto paste = [&](const QString& clip, const QString& mask, const QString& text, int start,
                     int length) {
        clipboard->setText(clip);
        f.setUp(mask, text, start, length);
        f.keys("{C-v}");
    };

    clipboard->setText("keep");
    f.setUp(kDate, "12.05.2000", 3, 0);
    f.keys("{C-c}");
    EXPECT_EQ(clipboard->text(), "keep") << "copy without a selection";

    f.setUp(kDate, "12.05.2000", 1, 3);
    f.keys("{C-c}");
    // Copying takes the literals along: positions 1 to 3 of the date hold 2, the point and 0.
    EXPECT_EQ(clipboard->text(), "2.0");
    EXPECT_EQ(f.text(), "12.05.2000");

    f.setUp(kDate, "12.05.2000", 3, 2);
    f.keys("{C-x}");
    EXPECT_EQ(clipboard->text(), "05");
    // Cutting blanks the input positions and leaves the points standing, as Delete does.
    EXPECT_EQ(f.text(), "12.  .2000");
    EXPECT_EQ(f.caret(), 3);

    // The clip is as long as the mask, so it replaces the field from position 0 and not from the
    // caret at 5.
    paste("24.12.1999", kDate, "12.05.2000", 5, 0);
    EXPECT_EQ(f.text(), "24.12.1999") << "a whole-field paste starts at 0";
    EXPECT_EQ(f.caret(), 0);

    paste("7", kDate, "12.05.2000", 0, 0);
    EXPECT_EQ(f.text(), "71.05.2000");
    // Pasting leaves the caret where the paste began; typing the same 7 would have moved it to 1.
    EXPECT_EQ(f.caret(), 0);

    // The # positions refuse letters, and with nothing accepted the selected 23 is kept as well.
    paste("abc", "#####", "12345", 1, 2);
    EXPECT_EQ(f.text(), "12345");
    EXPECT_EQ(f.selection(), 0) << "the selection is removed";

    // The push is as long as the selection, 2: B and C move to positions 3 and 4, D and E fall
    // out, and 1 and 2 become blank.
    paste("", "*****", "ABCDE", 1, 2);
    EXPECT_EQ(f.text(), "A  BC") << "an empty paste inserts blanks where * takes them";
    EXPECT_EQ(f.caret(), 1);
}

TEST(MaskEditing, PasswordFieldKeepsItsTextOffTheClipboard) {
    QClipboard* clipboard = QApplication::clipboard();
    FieldFixture f;
    f.field().setPasswordChar("*");
    // The null mask puts the field into plain mode, where keys are handled differently, so the
    // rule is checked in both modes.
    for (const QString& mask : {QStringLiteral("*****"), QString()}) {
        clipboard->setText("keep");
        f.setUp(mask, "abcde", 0, 5);
        f.keys("{C-c}");
        EXPECT_EQ(clipboard->text(), "keep") << mask.toStdString();
        f.keys("{C-x}");
        EXPECT_EQ(clipboard->text(), "keep") << mask.toStdString();
        // Cutting must not delete either, or the text would be lost without a copy of it anywhere.
        EXPECT_EQ(f.text(), "abcde") << mask.toStdString();
    }
    EXPECT_EQ(f.field().innerTextBox()->echoMode(), QLineEdit::Password);
}

TEST(MaskEditing, RawEditsOfTheTextBoxMenuAreRemasked) {
    FieldFixture f;
    QLineEdit* box = f.field().innerTextBox();
    box->setContextMenuPolicy(Qt::PreventContextMenu); // no modal menu in a test
    int changes = 0;
    QObject::connect(&f.field(), &kvcontrols::KVMaskedText::Change, [&] { ++changes; });

    f.setUp(kDate, "12.05.2000", 3, 2);
    QApplication::clipboard()->setText("xy");
    // Reset after setUp, whose own changes would otherwise be counted with those of the menu
    // paste.
    changes = 0;
    QTest::mousePress(box, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    // Calling the text box directly bypasses the field's key handling. The mask is applied again
    // around the right-button press and release, so both events are needed.
    box->paste(); // what the menu's Paste does
    QTest::mouseRelease(box, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    // The letters replaced 05 in the text box and # refuses them; the field then shows 05 again
    // and not blanks.
    EXPECT_EQ(f.text(), "12.05.2000");
    EXPECT_EQ(changes, 1);

    f.setUp(kDate, "12.05.2000", 0, 10);
    QTest::mousePress(box, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    box->del();
    QTest::mouseRelease(box, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(f.text(), "  .  .    ") << "deleting everything leaves the empty template";

    // Outside a right-button press the field's own edits are not re-masked.
    f.setUp(kDate, "", 0, 0);
    f.keys("31");
    EXPECT_EQ(f.text(), "31.  .    ");
}

TEST(MaskEditing, FocusPutsTheCaretOnTheFirstInputOfABlankField) {
    FieldFixture f;
    // Declared after the fixture, so it is destroyed before the form that is its parent. It gives
    // the focus somewhere to go.
    QWidget other(&f.form());
    other.setFocusPolicy(Qt::StrongFocus);
    other.setGeometry(0, 40, 10, 10);
    other.show();
    f.setUp("(###)", "", 4, 0);
    other.setFocus();
    // Places the caret behind the last character while the field is unfocused, so that the later 1
    // must come from gaining the focus.
    f.field().setSelStart(4);
    f.field().setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(f.caret(), 1);
    // A field with content keeps its caret.
    other.setFocus();
    f.field().setText("(123)");
    f.field().setSelStart(3);
    f.field().setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(f.caret(), 3);
}

TEST(MaskEditing, InputMethodTextIsTypedThroughTheMask) {
    FieldFixture f;
    f.setUp(kDate, "", 0, 0);
    std::vector<int> presses;
    // Committed text arrives without key events, yet a KeyPress is raised for each of its
    // characters, including the refused a.
    QObject::connect(&f.field(), &kvcontrols::KVMaskedText::KeyPress,
                     [&](int& ascii) { presses.push_back(ascii); });
    QInputMethodEvent event;
    event.setCommitString(QStringLiteral("1a2"));
    QApplication::sendEvent(f.field().innerTextBox(), &event);
    EXPECT_EQ(f.text(), "12.  .    ");
    // The 1 and the 2 fill positions 0 and 1, and the caret then skips the point at 2.
    EXPECT_EQ(f.caret(), 3);
    EXPECT_EQ(presses, (std::vector<int>{'1', 'a', '2'}));
}
