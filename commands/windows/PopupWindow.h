#pragma once
// The hidden window that owns the context menus (frm_PopUp, found as
// kPopUpWindow). The main window loads it at start; a window that shows a
// menu sets its items' states and pops it up at the mouse.

#include "commands/windows/FormInterface.h"

#include <QStringView>

class QAction;
class QMenu;

namespace tvx::commands {

class PopupWindow : public virtual FormInterface {
  public:
    // The context menus: men_hitlist, men_image, men_zavoduvs, men_cold.
    virtual QMenu& men_hitlist() = 0;
    virtual QMenu& men_image() = 0;
    virtual QMenu& men_zavoduvs() = 0;
    virtual QMenu& men_cold() = 0;
    // A menu item by its name (men_image_change_position ...); null for an
    // unknown name.
    virtual QAction* menuItem(QStringView name) = 0;
};

} // namespace tvx::commands
