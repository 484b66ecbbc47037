// Exports of saving image files.

#include "imaging/core/save/ImportJpeg.h"
#include "imaging/core/save/SaveImage.h"
#include "imaging/include/kvscan_io.h"

using namespace tvx::kvscan;

extern "C" {

int16_t KVSaveImage(void* /*ignored*/, const char* fileName, int16_t slot, int32_t saveFormat) {
    return save::saveImage(fileName, slot, saveFormat);
}

int16_t KVImportJPEG(void* window, const char* jpegFile, const char* pageFile) {
    return save::importJpeg(window, jpegFile, pageFile);
}

} // extern "C"
