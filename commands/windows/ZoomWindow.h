#pragma once
// The main window's zoom window: while its button is down, the viewer of
// the active image window zooms to the rectangle the user draws.

#include "commands/windows/FormInterface.h"

namespace tvx::commands {

class ZoomWindow : public virtual FormInterface {
  public:
    // A new page replaced the one shown: while the zoom window is on, the
    // viewer takes it up again for the new page; else nothing happens.
    virtual void followZoomWindow() = 0;
};

} // namespace tvx::commands
