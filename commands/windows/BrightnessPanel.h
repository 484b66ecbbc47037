#pragma once
// The brightness panel of the main window's additional bar.

#include "commands/windows/FormInterface.h"

namespace tvx::commands {

class BrightnessPanel : public virtual FormInterface {
  public:
    // Shows the panel when the setting asks for it, else hides it; without
    // Force only a panel in the other state changes.
    virtual void Show_BrightnessPanel(bool Force) = 0;
    // The archive closed: the panel's controls are disabled, and the panel
    // stays only where inactive buttons are shown.
    virtual void closeBrightnessPanel() = 0;
};

} // namespace tvx::commands
