// Exports of the layered codec's settings.

#include "imaging/core/palvera/PvSettings.h"
#include "imaging/include/kvscan_palvera.h"

using namespace tvx::kvscan;

extern "C" {

int16_t KVSetPVCompression(const void* record) {
    return palvera::setCompressionRecord(record);
}

int16_t KVSetPVDecompression(const void* record) {
    return palvera::setDecompressionRecord(record);
}

int16_t KVPVInfo(void* record) {
    return palvera::readPageInfoRecord(record);
}

} // extern "C"
