#pragma once
// The image window's page viewer as an object whose properties (hBmp,
// Filename, Greyscale, HideAnnotations ...) are read and set by name, as the
// settings dialog and the DDE topic reach it late-bound.

class QObject;

namespace tvx::commands {
class ImageWindow;
}

namespace tvx::windows {

// The child named KVView1, else the first child of the viewer's class; null
// when the window has none.
QObject* Viewer_Object(commands::ImageWindow& window);

} // namespace tvx::windows
