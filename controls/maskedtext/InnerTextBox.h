#pragma once
// The inner single-line text box of a masked field (txt_text). It does the
// drawing and the plain editing; every key, mouse and focus event goes to the
// owning field first, which decides what reaches the text box itself.

#include <QLineEdit>

namespace kvcontrols {

class InnerTextBoxOwner {
  public:
    virtual ~InnerTextBoxOwner() = default;
    virtual void innerKeyPress(QKeyEvent* event) = 0;
    virtual void innerKeyRelease(QKeyEvent* event) = 0;
    virtual void innerMouse(QMouseEvent* event) = 0;
    virtual void innerFocus(bool gained) = 0;
    virtual void innerContextMenu(QContextMenuEvent* event) = 0;
    virtual void innerInputMethod(QInputMethodEvent* event) = 0;
};

class InnerTextBox : public QLineEdit {
    Q_OBJECT
  public:
    InnerTextBox(InnerTextBoxOwner& owner, QWidget* parent);

    // The text box's own handling, for the owner to call.
    void textBoxKeyPress(QKeyEvent* event) { QLineEdit::keyPressEvent(event); }
    void textBoxKeyRelease(QKeyEvent* event) { QLineEdit::keyReleaseEvent(event); }
    void textBoxMouse(QMouseEvent* event);
    void textBoxContextMenu(QContextMenuEvent* event) { QLineEdit::contextMenuEvent(event); }
    void textBoxInputMethod(QInputMethodEvent* event) { QLineEdit::inputMethodEvent(event); }

    // A flat one-pixel border in place of the style's 3D frame.
    void setFlatBorder(bool flat, const QColor& color);

  protected:
    void keyPressEvent(QKeyEvent* event) override { owner_.innerKeyPress(event); }
    void keyReleaseEvent(QKeyEvent* event) override { owner_.innerKeyRelease(event); }
    void mousePressEvent(QMouseEvent* event) override { owner_.innerMouse(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { owner_.innerMouse(event); }
    void mouseMoveEvent(QMouseEvent* event) override { owner_.innerMouse(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { owner_.innerMouse(event); }
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override { owner_.innerContextMenu(event); }
    void inputMethodEvent(QInputMethodEvent* event) override { owner_.innerInputMethod(event); }
    void paintEvent(QPaintEvent* event) override;

  private:
    InnerTextBoxOwner& owner_;
    bool flatBorder_ = false;
    QColor flatColor_;
};

} // namespace kvcontrols
