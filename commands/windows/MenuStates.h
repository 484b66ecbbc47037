#pragma once
// The main window's menus as the other windows set them: an item, named by
// its command (men_edit_show_hitlist ...), enabled or shown; and the menus
// and buttons set anew for the user level and the hit list's record. A name
// the menus do not hold changes nothing.

#include "commands/windows/FormInterface.h"

#include <QStringView>

namespace tvx::commands {

class MenuStates : public virtual FormInterface {
  public:
    virtual void setItemEnabled(QStringView name, bool enabled) = 0;
    // A hidden item cannot be chosen, from the menu or by its shortcut.
    virtual void setItemShown(QStringView name, bool shown) = 0;
    // Enables or hides menus and buttons by user level and read-only state.
    virtual void Set_MenuAccess() = 0;
    // Enables the record menus and buttons for the record now shown.
    virtual void Set_RecordMenus() = 0;
};

} // namespace tvx::commands
