// Exports of the print settings.

#include "imaging/core/print/PrintTitle.h"
#include "imaging/include/kvscan.h"

extern "C" int16_t KVSetPrintTitle(const char* title) {
    return tvx::kvscan::setPrintTitle(title);
}
