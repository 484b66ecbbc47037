#pragma once
// The main window (frm_Main, found as kMainWindow) in all its roles. Other
// windows reach it through the one role they use: the frame of the child
// windows, the page box, the button bar, the post-index buttons, the menus,
// the brightness panel and the zoom window; each role has one stand-in in
// testsupport/ for the unit tests of the windows that use it. A role takes
// values and intents (the page shown, a button-bar state, an item's enabled
// state by its command); the controls stay the main window's own.

#include "commands/windows/BrightnessPanel.h"
#include "commands/windows/ButtonBar.h"
#include "commands/windows/MdiFrame.h"
#include "commands/windows/MenuStates.h"
#include "commands/windows/PageBox.h"
#include "commands/windows/PostIndexButtons.h"
#include "commands/windows/ZoomWindow.h"

namespace tvx::commands {

class MainWindow : public virtual MdiFrame,
                   public virtual PageBox,
                   public virtual ButtonBar,
                   public virtual PostIndexButtons,
                   public virtual MenuStates,
                   public virtual BrightnessPanel,
                   public virtual ZoomWindow {};

} // namespace tvx::commands
