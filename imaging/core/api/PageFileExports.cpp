// Exports of the page-file writer.

#include "imaging/core/extradata/UpdateMinipic.h"
#include "imaging/include/kvscan.h"

extern "C" int16_t KVUpdateImageMinipic(int16_t slot, const char* pagePath) {
    return tvx::kvscan::updateImageMinipic(slot, pagePath);
}
