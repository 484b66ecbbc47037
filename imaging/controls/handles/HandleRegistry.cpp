/*
 * Bitmaps, painting contexts and registered windows sit in three maps, and each handle or window
 * pointer is looked up before use, so an unknown one gives null, false or an empty image. Bitmaps
 * and contexts take their numbers from one shared counter, so their handles do not overlap while
 * it counts up. Registering a window also installs the size query that answers from the window
 * map.
 */
#include "imaging/controls/handles/HandleRegistry.h"

#include "imaging/core/host/HostHooks.h"

#include <QPainter>

#include <map>

namespace tvx::kvscan::handles {

namespace {

// The image lives on the heap so the painter's pointer to it stays valid when the Context moves
// into the map. Members are destroyed in reverse order, so the painter goes before the image it
// draws on.
struct Context {
    std::unique_ptr<QImage> image;
    std::unique_ptr<QPainter> painter;
};

// Handles count up from a base that no small integer (a slot number, a
// count) reaches, so that a value passed in the wrong place is refused.
constexpr int32_t kFirstHandle = 0x10000;

int32_t g_next = kFirstHandle;
std::map<int32_t, QImage>& bitmaps() {
    static std::map<int32_t, QImage> m;
    return m;
}
std::map<int32_t, Context>& contexts() {
    static std::map<int32_t, Context> m;
    return m;
}
std::map<void*, WindowSink*>& windows() {
    static std::map<void*, WindowSink*> m;
    return m;
}

int32_t nextHandle() {
    // INT32_MAX itself is never handed out, which keeps the increment below from overflowing.
    if (g_next == INT32_MAX) {
        g_next = kFirstHandle;
    }
    return g_next++;
}

bool clientSizeQuery(void* window, int* width, int* height) {
    WindowSink* sink = windowSink(window);
    if (sink == nullptr) {
        return false;
    }
    sink->clientSize(width, height);
    return true;
}

} // namespace

int32_t addBitmap(QImage image) {
    if (image.isNull()) {
        return 0;
    }
    const int32_t h = nextHandle();
    bitmaps().emplace(h, std::move(image));
    return h;
}

bool isBitmap(int32_t handle) {
    return bitmaps().count(handle) != 0;
}

// Map nodes do not move, so the pointer holds until this handle is removed, whatever else is
// added.
QImage* bitmap(int32_t handle) {
    auto it = bitmaps().find(handle);
    return it == bitmaps().end() ? nullptr : &it->second;
}

bool removeBitmap(int32_t handle) {
    return bitmaps().erase(handle) != 0;
}

int32_t openContext(QImage image) {
    if (image.isNull()) {
        return 0;
    }
    const int32_t h = nextHandle();
    Context c;
    c.image = std::make_unique<QImage>(std::move(image));
    c.painter = std::make_unique<QPainter>(c.image.get());
    contexts().emplace(h, std::move(c));
    return h;
}

bool isContext(int32_t handle) {
    return contexts().count(handle) != 0;
}

QPainter* contextPainter(int32_t handle) {
    auto it = contexts().find(handle);
    return it == contexts().end() ? nullptr : it->second.painter.get();
}

QImage closeContext(int32_t handle) {
    auto it = contexts().find(handle);
    if (it == contexts().end()) {
        return {};
    }
    // The painter has to end before the image it draws on is moved away.
    it->second.painter->end();
    QImage image = std::move(*it->second.image);
    contexts().erase(it);
    return image;
}

void registerWindow(void* window, WindowSink* sink) {
    windows()[window] = sink;
    setClientSizeQuery(&clientSizeQuery);
}

void unregisterWindow(void* window) {
    windows().erase(window);
}

WindowSink* windowSink(void* window) {
    auto it = windows().find(window);
    return it == windows().end() ? nullptr : it->second;
}

} // namespace tvx::kvscan::handles
