#pragma once
// Windows that live inside the main window's frame: a window loaded by its
// maker is placed in the main window's MDI area when the main window is
// loaded, and stands alone otherwise (tests, tools).

class QWidget;

namespace tvx::windows {

// Puts `window` into the main window's MDI area (its frame closes with it);
// does nothing without a main window.
void placeInMainFrame(QWidget& window);

// Shows the window together with its MDI frame when it has one.
void showWithFrame(QWidget& window);

} // namespace tvx::windows
