#pragma once
// The main window's busy state while the archive window loads a record or a
// page: the hourglass pointer, and no click or key reaches the main window
// and the windows in its frame (a message box shown meanwhile takes them as
// always). The main window is not disabled for it: disabling and enabling
// it again would repaint every control in it after every page. A window
// shown meanwhile (the image window with the first page) does not take the
// keyboard from where the user was. It ends when the scope ends, however
// the scope is left, so a failure never leaves the program busy. Nested
// scopes stack.

#include "platform/forms/BusyCursor.h"
#include "platform/forms/FocusReturn.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tvx::windows {

class FormBusy : public QObject {
  public:
    FormBusy();
    ~FormBusy() override;
    FormBusy(const FormBusy&) = delete;
    FormBusy& operator=(const FormBusy&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Declared first, so it acts last: the focus comes back once the input
    // flows again.
    forms::FocusReturn focus_;
    forms::BusyCursor hourglass_;
    QPointer<QWidget> main_;
};

} // namespace tvx::windows
