#pragma once
// What the main window's command files share: the windows a command acts
// on, reached by name through their contracts, and the viewer of an image
// window, reached through the image window's contract.

#include <QString>

#include <cstdint>

class KVView;
class QWidget;

#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"

namespace tvx::commands {
class HitlistWindow;
} // namespace tvx::commands

namespace tvx::search {
class HitList;
} // namespace tvx::search

namespace tvx::windows::mainwindow {

// The loaded archive window in the role a command uses of it; null when
// none is loaded.
template <class Role> Role* archiveWindow() {
    return commands::findWindow<Role>(commands::kArchiveWindow);
}
// The loaded hit-list window through its contract; null when none.
commands::HitlistWindow* hitlistWindow();
// The hit list the hit-list window shows; null while it is not loaded.
search::HitList* activeHitList();
// The list of it that is shown (0 normal, 1 personal; 0 without one).
std::int16_t activeList();
// True when the hit list of the slot has a record (SearchOK); False when
// the hit-list window is not loaded.
bool searchOK(std::int16_t slot);

// The viewer of the image window the view commands act on (the active
// child when it is an image window, else the first one loaded), and of the
// image window that was loaded or activated last. Null when none.
KVView* imageFormViewer();
KVView* activeImageViewer();

// The upper-cased name of a window (of the active child, for example); empty
// for none.
QString upperName(const QWidget* window);

// Shows a window modally and returns when it has closed (a dialog runs its
// own loop; another window is shown application-modal and waited for).
void showModal(QWidget& window);
// Shows a window modeless, in front and with the focus.
void showInFront(QWidget& window);

} // namespace tvx::windows::mainwindow
