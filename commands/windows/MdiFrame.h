#pragma once
// The main window as the frame of the program's windows: which child window
// the user works in.

#include "commands/windows/FormInterface.h"

namespace tvx::commands {

class MdiFrame : public virtual FormInterface {
  public:
    // The active child window (the window itself, not its MDI frame); null
    // when none is active or the active one is hidden.
    virtual QWidget* ActiveForm() = 0;
};

} // namespace tvx::commands
