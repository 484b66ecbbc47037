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

} // namespace tvx::windows
