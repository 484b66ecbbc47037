// Export of the device-context import.

#include "imaging/controls/pixels/DeviceContextImport.h"
#include "imaging/include/kvscan.h"

extern "C" {

int16_t HDCImport(void* window, int32_t context, int32_t width, int32_t height, int32_t xdpi,
                  int32_t ydpi) {
    return tvx::kvscan::importDeviceContext(window, context, width, height, xdpi, ydpi);
}

} // extern "C"
