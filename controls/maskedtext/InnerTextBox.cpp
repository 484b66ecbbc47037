/*
 * Splits a line edit's event handling in two: the overrides pass input to the owner, and the
 * textBox methods run the normal QLineEdit handling when the owner asks for it.
 */
#include "controls/maskedtext/InnerTextBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace kvcontrols {

InnerTextBox::InnerTextBox(InnerTextBoxOwner& owner, QWidget* parent)
    : QLineEdit(parent), owner_(owner) {
    setObjectName(QStringLiteral("txt_text"));
    // Dropped text would bypass the mask; the field takes text from keys,
    // its clipboard commands and its menu only.
    setAcceptDrops(false);
}

// Calls the base handlers by name; going through the overrides would lead back to the owner
// without end.
void InnerTextBox::textBoxMouse(QMouseEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        QLineEdit::mousePressEvent(event);
        break;
    case QEvent::MouseButtonRelease:
        QLineEdit::mouseReleaseEvent(event);
        break;
    case QEvent::MouseMove:
        QLineEdit::mouseMoveEvent(event);
        break;
    case QEvent::MouseButtonDblClick:
        QLineEdit::mouseDoubleClickEvent(event);
        break;
    default:
        break;
    }
}

void InnerTextBox::focusInEvent(QFocusEvent* event) {
    // The base runs first, so the owner sees the selection that gaining focus may have made.
    QLineEdit::focusInEvent(event);
    owner_.innerFocus(true);
}

void InnerTextBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    owner_.innerFocus(false);
}

void InnerTextBox::setFlatBorder(bool flat, const QColor& color) {
    flatBorder_ = flat;
    flatColor_ = color;
    setTextMargins(flat ? QMargins(1, 1, 1, 1) : QMargins());
    update();
}

void InnerTextBox::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!flatBorder_)
        return;
    QPainter painter(this);
    painter.setPen(flatColor_);
    // A one-pixel outline reaches one pixel past the rectangle's size, hence the -1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace kvcontrols
