#pragma once
// Bitmaps and drawing contexts that pass between the viewer and its host as
// integer handles. Every use looks the handle up: a handle that names
// nothing (never made, already deleted, of the other kind) is refused.

#include <QImage>

#include <cstdint>
#include <memory>

class QPainter;

namespace tvx::kvscan::handles {

// Bitmaps: a handle owns a copy of the image until it is deleted.
int32_t addBitmap(QImage image);
bool isBitmap(int32_t handle);
// The image of a handle, or null.
QImage* bitmap(int32_t handle);
bool removeBitmap(int32_t handle);

// Drawing contexts: a painter on an image the context owns.
int32_t openContext(QImage image);
bool isContext(int32_t handle);
QPainter* contextPainter(int32_t handle);
// Ends the painter and hands back the image drawn on; null image for an
// unknown handle.
QImage closeContext(int32_t handle);

// The windows the core is handed as void*: a viewer registers itself so
// that a pointer is only ever used while it names a live window.
class WindowSink {
  public:
    virtual ~WindowSink() = default;
    virtual void clientSize(int* width, int* height) const = 0;
    // Paint a slot's display slot (0: black) at the top-left corner.
    virtual int16_t paintSlot(int slot) = 0;
};
void registerWindow(void* window, WindowSink* sink);
void unregisterWindow(void* window);
WindowSink* windowSink(void* window);

} // namespace tvx::kvscan::handles
