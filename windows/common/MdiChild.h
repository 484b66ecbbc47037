#pragma once
// Windows that live inside the main window's frame: a window loaded by its
// maker is placed in the main window's MDI area when the main window is
// loaded, and stands alone otherwise (tests, tools). A window's size is the
// size of its own client area; its MDI frame (title bar and border) is
// sized around it.

#include <QSize>

class QMdiSubWindow;
class QWidget;

namespace tvx::windows {

// Puts `window` into the main window's MDI area (its frame closes with it),
// keeping the size the window has, at its default place (placeByDefault);
// does nothing without a main window.
void placeInMainFrame(QWidget& window);

// Gives the window the client size `client`: its MDI frame is sized around
// it; a window standing alone is resized.
void setClientSize(QWidget& window, QSize client);

// Gives the window the client size `asked` its content asks for the first
// time; later, only where the content asks for another size than it did
// (`asked` against `last`), the window grows or shrinks by the difference,
// so that a window keeps the size the frame or the user gave it. `last`
// becomes `asked`.
void resizeAsAsked(QWidget& window, QSize& last, QSize asked);

// The place a window of the open archive takes in the frame when neither the
// user nor the archive left one (DefaultPlaces.h), reckoned from the frames
// of the windows already loaded; a working copy stands a little below and
// right of the main image window. The frame is kept inside the MDI area.
void placeByDefault(QWidget& window);

// The least frame size at which the window in `frame` shows its content
// whole: its own least size, and for the hit list, the thumbnails and the
// image window the least room worth a window of its own.
QSize leastFrameSize(const QMdiSubWindow& frame);

// Shows the window together with its MDI frame when it has one.
void showWithFrame(QWidget& window);

// Shows a window that comes up by itself, not at the user's asking (the
// image window with the first record a search found): where it was hidden,
// its frame comes up behind the shown search and thumbnail windows, which
// its default place lets stand over it and in which the user goes on
// working; a window already shown keeps its place in the stack.
void showBehindWorkWindows(QWidget& window);

} // namespace tvx::windows
