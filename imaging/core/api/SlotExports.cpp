// Exports of the image slots: making, freeing and reading slots, and direct
// access to their pixels.

#include "imaging/core/pagefile/CreateImage.h"
#include "imaging/core/slots/PixelAccess.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/include/kvscan.h"

using namespace tvx::kvscan;

extern "C" {

int16_t KVCreateImage(void* window, int32_t width, int32_t height, int32_t xdpi, int32_t ydpi,
                      const char* fileName, int32_t imageType) {
    return createImage(window, width, height, xdpi, ydpi, fileName, imageType);
}

int16_t KVCreateImage_Ext(void* window, int32_t width, int32_t height, int32_t xdpi, int32_t ydpi,
                          const char* fileName, int32_t imageType, int32_t bitsPerSample,
                          int32_t samplesPerPixel) {
    return createImage(window, width, height, xdpi, ydpi, fileName, imageType, bitsPerSample,
                       samplesPerPixel);
}

int16_t KVUnloadImage(int16_t slot) {
    return FreeImageSlot(slot, false);
}

int16_t KVImageReadY(int16_t slot, int32_t row, void* buffer) {
    return readImageRow(slot, row, buffer);
}

int16_t KVRecLockImgPtr(int16_t slot, void** pixels, const void** info) {
    return lockSlotPixels(slot, pixels, info);
}

int16_t KVRecUnlockImgPtr(int16_t slot) {
    return unlockSlotPixels(slot);
}

} // extern "C"
