// Exports of the view state of an image slot.

#include "imaging/core/view/SetOrientation.h"
#include "imaging/core/view/ViewState.h"
#include "imaging/include/kvscan.h"

using namespace tvx::kvscan;

extern "C" {

int16_t KVSetOrientation(int16_t slot, int16_t angle) {
    return setOrientation(slot, angle);
}

int16_t KVSetPaintPos(int16_t slot, uint16_t x, uint16_t y) {
    return setPaintPos(slot, x, y);
}

int16_t KVSetZoom(int16_t slot, uint32_t width, uint32_t height) {
    return setZoom(slot, width, height);
}

int16_t KVImageInfo(int16_t slot, void* record) {
    return imageInfo(slot, record);
}

} // extern "C"
