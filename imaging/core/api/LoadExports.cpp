// Exports of loading image files.

#include "imaging/core/load/LoadImage.h"
#include "imaging/include/kvscan_io.h"

using namespace tvx::kvscan;

extern "C" {

int16_t KVLoadImage(void* window, const char* fileName, int32_t page) {
    return load::loadImage(window, fileName, page);
}

int16_t KVTestTiff(const char* fileName) {
    return load::testTiff(fileName);
}

int16_t KVGetFileType(const char* fileName) {
    return load::fileType(fileName);
}

} // extern "C"
