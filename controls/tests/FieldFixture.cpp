/*
 * Puts a masked text field on a shown form and turns a short key script into Qt key events. The
 * constructor waits for the window to become active and then focuses the field, setUp loads a
 * starting state, and keys plays the script. Tests then read the text, caret and selection back
 * from the field.
 */
#include "FieldFixture.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace kvtest {

FieldFixture::FieldFixture() : form_(std::make_unique<QWidget>()) {
    form_->resize(240, 60);
    // The form is the parent and deletes the field, so field_ is a plain pointer that lives as
    // long as form_.
    field_ = new kvcontrols::KVMaskedText(form_.get());
    field_->setObjectName(QStringLiteral("txtEdit"));
    field_->setGeometry(10, 10, 200, 24);
    form_->show();
    QApplication::setActiveWindow(form_.get());
    // Keyboard focus takes effect only in an active window, hence the wait before setFocus. A
    // timeout is recorded as a failure, but construction goes on.
    if (!QTest::qWaitForWindowActive(form_.get()))
        ADD_FAILURE() << "form did not become active";
    field_->setFocus();
}

FieldFixture::~FieldFixture() = default;

void FieldFixture::setUp(const QString& mask, const QString& text, int selStart, int selLength) {
    field_->setEditMask(mask);
    field_->setText(text);
    field_->setSelStart(selStart);
    field_->setSelLength(selLength);
}

void FieldFixture::keys(const QString& sequence) {
    struct Named {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    static const Named kNamed[] = {
        {"Del", Qt::Key_Delete, Qt::NoModifier},     {"BS", Qt::Key_Backspace, Qt::NoModifier},
        {"Left", Qt::Key_Left, Qt::NoModifier},      {"Right", Qt::Key_Right, Qt::NoModifier},
        {"Home", Qt::Key_Home, Qt::NoModifier},      {"End", Qt::Key_End, Qt::NoModifier},
        {"Up", Qt::Key_Up, Qt::NoModifier},          {"Down", Qt::Key_Down, Qt::NoModifier},
        {"Enter", Qt::Key_Return, Qt::NoModifier},   {"Esc", Qt::Key_Escape, Qt::NoModifier},
        {"S-End", Qt::Key_End, Qt::ShiftModifier},   {"S-Home", Qt::Key_Home, Qt::ShiftModifier},
        {"S-Left", Qt::Key_Left, Qt::ShiftModifier}, {"S-Right", Qt::Key_Right, Qt::ShiftModifier},
        {"C-c", Qt::Key_C, Qt::ControlModifier},     {"C-x", Qt::Key_X, Qt::ControlModifier},
        {"C-v", Qt::Key_V, Qt::ControlModifier},
    };
    // Keys go to the inner text box, the widget that does the editing, not to the control around
    // it.
    QWidget* target = field_->innerTextBox();
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        if (sequence.at(i) == u'{') {
            const qsizetype end = sequence.indexOf(u'}', i);
            // For "{Del}" at position 0 the brace closes at 4, so mid(1, 3) yields "Del".
            const QString name = sequence.mid(i + 1, end - i - 1);
            bool found = false;
            for (const auto& n : kNamed) {
                if (name == QLatin1String(n.name)) {
                    QTest::keyClick(target, n.key, n.mods);
                    found = true;
                }
            }
            if (!found)
                ADD_FAILURE() << "unknown key " << name.toStdString();
            // Leaves i on the closing brace; the loop's increment then steps past it.
            i = end;
            continue;
        }
        const QChar c = sequence.at(i);
        // Qt's key codes for ASCII letters are their upper-case character codes, so 'a' becomes
        // 0x41, Qt::Key_A. Characters from 0x80 up get Key_unknown and are carried by the event's
        // text alone.
        const int key =
            c.toUpper().unicode() < 0x80 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), QString(c), Qt::NoModifier);
    }
}

} // namespace kvtest
