#pragma once
// The main window's busy state while the archive window loads a record or a
// page: the hourglass pointer and the main window disabled. It ends when the
// scope ends, however the scope is left, so a failure never leaves the
// program disabled. Nested scopes stack.

#include "platform/forms/BusyCursor.h"
#include "platform/forms/FocusReturn.h"

#include <QPointer>
#include <QWidget>

namespace tvx::windows {

class FormBusy {
  public:
    FormBusy();
    ~FormBusy();
    FormBusy(const FormBusy&) = delete;
    FormBusy& operator=(const FormBusy&) = delete;

  private:
    // Declared first, so it acts last: the focus comes back once the main
    // window is enabled again.
    forms::FocusReturn focus_;
    forms::BusyCursor hourglass_;
    QPointer<QWidget> main_;
    bool wasEnabled_ = true;
};

} // namespace tvx::windows
