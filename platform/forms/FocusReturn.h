#pragma once
// Where the keyboard focus was, given back when the scope ends: after a
// modal box or dialog closes, or after a busy state that disabled the
// window holding the focus, the keys go where they went before, without a
// click to bring them back.

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace tvx::forms {

class FocusReturn {
  public:
    FocusReturn() : window_(QApplication::activeWindow()), focus_(QApplication::focusWidget()) {}
    ~FocusReturn() {
        if (window_ && window_->isVisible() && window_->isEnabled()) {
            window_->activateWindow();
        }
        if (focus_ && focus_->isVisible() && focus_->isEnabled() && focus_->window()->isEnabled()) {
            focus_->setFocus(Qt::OtherFocusReason);
        }
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

  private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

} // namespace tvx::forms
