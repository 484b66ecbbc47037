/*
 * Holds the callbacks of the window side and the layered codec in process-wide pointers and
 * forwards the core's calls to them. A setter replaces what was registered before, and passing
 * null unregisters it. Each forwarding function tests its pointer first and falls back to a
 * default size, rc::Unsupported or doing nothing. The pointers have no lock, so register them
 * before other threads call in.
 */
#include "imaging/core/host/HostHooks.h"

#include "imaging/core/common/ResultCodes.h"

namespace tvx::kvscan {

namespace {
ClientSizeQuery g_clientSize = nullptr;
DeviceContextRelease g_dcRelease = nullptr;
LayeredStart g_layeredStart = nullptr;
LayeredFinish g_layeredFinish = nullptr;
LayeredRunning g_layeredRunning = nullptr;
LayeredRows g_layeredRows = nullptr;
LayeredPageEnd g_layeredPageEnd = nullptr;
} // namespace

void setClientSizeQuery(ClientSizeQuery query) {
    g_clientSize = query;
}

ClientSize clientSizeOf(void* window) {
    ClientSize size;
    int w = 0;
    int h = 0;
    // Both sides must be positive or neither is taken: an answer of 300 x 0 still yields 1 x 1.
    if (window != nullptr && g_clientSize != nullptr && g_clientSize(window, &w, &h) && w > 0 &&
        h > 0) {
        size.width = w;
        size.height = h;
    }
    return size;
}

void setDeviceContextRelease(DeviceContextRelease release) {
    g_dcRelease = release;
}

// Null when nothing is registered, so the caller tests it before calling.
DeviceContextRelease deviceContextRelease() {
    return g_dcRelease;
}

void setLayeredCompressionHooks(LayeredStart start, LayeredFinish finish, LayeredRunning running) {
    g_layeredStart = start;
    g_layeredFinish = finish;
    g_layeredRunning = running;
}

int16_t startLayeredCompression(int16_t slot) {
    return g_layeredStart == nullptr ? rc::Unsupported : g_layeredStart(slot);
}

void finishLayeredCompressionIfOpen(int16_t slot) {
    // The finish hook takes no slot; the slot only serves to ask whether its run is open. Without
    // a running hook the finish is called unconditionally.
    if (g_layeredFinish != nullptr && (g_layeredRunning == nullptr || g_layeredRunning(slot))) {
        g_layeredFinish();
    }
}

void setLayeredStreamHooks(LayeredRows rows, LayeredPageEnd end) {
    g_layeredRows = rows;
    g_layeredPageEnd = end;
}

int16_t compressLayeredRows(int16_t slot, int rows) {
    return g_layeredRows == nullptr ? rc::Unsupported : g_layeredRows(slot, rows);
}

int16_t finishLayeredPage(int16_t slot) {
    return g_layeredPageEnd == nullptr ? rc::Unsupported : g_layeredPageEnd(slot);
}

} // namespace tvx::kvscan
