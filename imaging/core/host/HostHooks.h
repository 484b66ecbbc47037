#pragma once
// What the Qt-free core needs of the window side. The controls register
// these at start-up; without them the core works headless: a window has no
// client area (1 x 1 display slots) and there is no drawing context to
// dissolve.

#include <cstdint>

namespace tvx::kvscan {

struct ImageSlot;

struct ClientSize {
    int width = 1;
    int height = 1;
};

// Answers the client area of a window handle; false when it has none.
using ClientSizeQuery = bool (*)(void* window, int* width, int* height);
void setClientSizeQuery(ClientSizeQuery query);
// The client area of `window`, 1 x 1 when it has none or there is no query.
ClientSize clientSizeOf(void* window);

// Dissolves the viewer's drawing context kept in a slot (the Dc* fields);
// the slot table calls it when it frees a slot that holds one.
using DeviceContextRelease = void (*)(ImageSlot& slot);
void setDeviceContextRelease(DeviceContextRelease release);
DeviceContextRelease deviceContextRelease();

// The layered codec binding: starting a compression run on a slot's page
// file, and finishing a run that is still open in the process. `running`
// answers whether a run is open on the slot (0: on any slot).
using LayeredStart = int16_t (*)(int16_t slot);
using LayeredFinish = void (*)();
using LayeredRunning = bool (*)(int16_t slot);
void setLayeredCompressionHooks(LayeredStart start, LayeredFinish finish, LayeredRunning running);
// 1, or the binding's code; -501 when no binding is registered.
int16_t startLayeredCompression(int16_t slot);
// Finishes the open run; given a slot, only the run that codes that slot,
// so that unloading another layered page leaves a page being written alone.
void finishLayeredCompressionIfOpen(int16_t slot = 0);

// The streamed writer's side of a run: the slot's rows from the top up to
// `rows` go to the run that codes the slot, and the page is finished. Both
// answer 1 or a negative code: -2 when no run codes the slot (another
// layered page ended it), the binding's code when a row or the page cannot
// be written, -501 when no binding is registered.
using LayeredRows = int16_t (*)(int16_t slot, int rows);
using LayeredPageEnd = int16_t (*)(int16_t slot);
void setLayeredStreamHooks(LayeredRows rows, LayeredPageEnd end);
int16_t compressLayeredRows(int16_t slot, int rows);
int16_t finishLayeredPage(int16_t slot);

} // namespace tvx::kvscan
