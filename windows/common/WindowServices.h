#pragma once
// Small services the windows share: marking a window busy and ready again,
// and counting the image windows that show a page. (An image window's
// viewer is reached through its contract, commands::ImageWindow::KVView1.)

#include <cstdint>

class QWidget;

namespace tvx::windows {

// Hourglass, then the window is disabled.
void Set_FormBusy(QWidget& window);
// Normal pointer, then the window is enabled.
void Clear_FormBusy(QWidget& window);

// The number of loaded image windows whose viewer shows an image (hBmp not 0).
std::int16_t Count_ShownImages();

// After a search started from a window of its own that goes away (the
// extended and the full-text search): the main window is the active window
// again, and the window that shows the result, the hit list (else the image
// window), has the keyboard focus, so that the menus' keys work at once.
void focusSearchResult();

} // namespace tvx::windows
