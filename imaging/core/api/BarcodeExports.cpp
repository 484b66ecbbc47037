// Export of the barcode reader.

#include "imaging/core/barcode/BarcodeReader.h"
#include "imaging/include/kvscan.h"

extern "C" {

int16_t KVImage2Barcode(int16_t slot, void* request) {
    return tvx::kvscan::barcode::readBarcodes(slot, static_cast<uint8_t*>(request));
}

} // extern "C"
