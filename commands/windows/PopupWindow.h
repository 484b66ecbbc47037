#pragma once
// The hidden window that owns the context menus (frm_PopUp, found as
// kPopUpWindow). The main window loads it at start; a window that shows a
// menu sets its items' states and pops it up at the mouse, and hangs its own
// work on the items it answers for. Items are named by their command
// (men_image_change_position ...); a name the menus do not hold changes
// nothing and reads unchecked. The menus and their items stay the pop-up
// window's own.

#include "commands/windows/FormInterface.h"

#include <QPoint>
#include <QStringView>

#include <functional>

namespace tvx::commands {

class PopupWindow : public virtual FormInterface {
  public:
    // The context menus: of the hit list, the image window, the thumbnail
    // window and COLD (which nothing shows).
    enum class Menu { Hitlist, Image, Thumbnails, Cold };

    virtual void setItemEnabled(QStringView name, bool enabled) = 0;
    // A hidden item cannot be chosen.
    virtual void setItemShown(QStringView name, bool shown) = 0;
    // The item's check mark (the item shows one from then on).
    virtual void setItemChecked(QStringView name, bool checked) = 0;
    virtual bool itemChecked(QStringView name) const = 0;
    // Runs `work` each time the user chooses the item, after a check mark
    // it carries has turned.
    virtual void onItemChosen(QStringView name, std::function<void()> work) = 0;
    // Pops the menu up at `at` (global coordinates) and returns at once.
    virtual void popUp(Menu menu, QPoint at) = 0;
};

} // namespace tvx::commands
