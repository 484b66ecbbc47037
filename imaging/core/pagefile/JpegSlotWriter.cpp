/*
 * Holds one writer for the whole process: the last one set is used, and setting null removes it.
 */
#include "imaging/core/pagefile/JpegSlotWriter.h"

#include "imaging/core/common/ResultCodes.h"

namespace tvx::kvscan {

namespace {
JpegSlotWriter g_writer = nullptr;
}

void setJpegSlotWriter(JpegSlotWriter writer) {
    g_writer = writer;
}

int16_t writeSlotAsJpeg(OpenFile& file, int slot, int quality) {
    return g_writer == nullptr ? rc::Unsupported : g_writer(file, slot, quality);
}

} // namespace tvx::kvscan
