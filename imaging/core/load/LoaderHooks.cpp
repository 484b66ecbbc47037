/*
 * Keeps one process-wide function pointer for each service and forwards calls to it. A service
 * must be registered before a page needs it: until then the page calls answer Unsupported and
 * messages are dropped. Registering null switches a service off again.
 */
#include "imaging/core/load/LoaderHooks.h"

#include "imaging/core/common/ResultCodes.h"

namespace tvx::kvscan::load {

namespace {
ColdPageRenderer coldRenderer = nullptr;
LayeredPageLoader layeredLoader = nullptr;
MessageBox messageBox = nullptr;
} // namespace

void setColdPageRenderer(ColdPageRenderer renderer) {
    coldRenderer = renderer;
}

int16_t renderColdPage(void* window, const uint8_t* record, std::size_t length) {
    return coldRenderer ? coldRenderer(window, record, length) : rc::Unsupported;
}

void setLayeredPageLoader(LayeredPageLoader loader) {
    layeredLoader = loader;
}

int16_t loadLayeredPage(const LayeredPageRequest& request) {
    return layeredLoader ? layeredLoader(request) : rc::Unsupported;
}

void setLoaderMessageBox(MessageBox box) {
    messageBox = box;
}

void showLoaderMessage(const char* text) {
    if (messageBox) {
        messageBox(text);
    }
}

} // namespace tvx::kvscan::load
