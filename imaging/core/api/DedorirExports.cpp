// Export of pages to the Dedorir document system.

#include "imaging/core/dedorir/DedorirExport.h"
#include "imaging/include/kvscan.h"

extern "C" {

int16_t DedorirExportFile(const char* sourcePage, const char* target, const void* record,
                          void* window) {
    return tvx::kvscan::dedorir::exportFile(sourcePage, target, static_cast<const uint8_t*>(record),
                                            window);
}

} // extern "C"
