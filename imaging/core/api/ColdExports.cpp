// Exports of COLD pages.

#include "imaging/core/cold/ColdPages.h"
#include "imaging/include/kvscan.h"

extern "C" {

int16_t KVSetCOLD(const void* parameters) {
    return tvx::kvscan::cold::setColdParameters(static_cast<const uint8_t*>(parameters));
}

int16_t KVCreateColdImage(const char* fileName, const char* text, int16_t coldKind) {
    return tvx::kvscan::cold::createColdImage(fileName, text, coldKind);
}

int16_t KVRenderCOLDText(void* window, const char* text, int32_t length, int16_t coldKind) {
    if (length < 0) {
        return -3;
    }
    return tvx::kvscan::cold::renderColdText(window, text, static_cast<std::size_t>(length),
                                             coldKind);
}

} // extern "C"
