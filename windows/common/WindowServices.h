#pragma once
// Small services the windows share: marking a window busy and ready again,
// reaching an image window's page viewer, and counting the image windows
// that show a page. The viewer is reached by name ("KVView1") and its
// values by property name (hBmp, FitImage, Orientation, MouseMode ...), as
// the windows address it.

#include <cstdint>

class QObject;
class QWidget;

namespace tvx::windows {

// Hourglass, then the window is disabled.
void Set_FormBusy(QWidget& window);
// Normal pointer, then the window is enabled.
void Clear_FormBusy(QWidget& window);

// The page viewer of an image window: its child named "KVView1", else its
// first child of the viewer class; null when it has none.
QObject* viewerOf(QWidget& imageWindow);

// The number of loaded image windows whose viewer shows an image (hBmp not 0).
std::int16_t Count_ShownImages();

} // namespace tvx::windows
