// Exports of the extra data of page files: index record, annotations,
// keyword cells, COLD and OCR text.

#include "imaging/core/extradata/ExtraDataBlock.h"
#include "imaging/core/extradata/ExtraDataFile.h"
#include "imaging/core/extradata/PageExtraData.h"
#include "imaging/include/kvscan.h"

using namespace tvx::kvscan::extra;

extern "C" {

int16_t KVGetImageIndexData(const char* pagePath, void* record) {
    return readIndexData(pagePath, record);
}

int16_t KVSetImageIndexData(int16_t slot, const void* record) {
    return attachIndexData(slot, record);
}

int16_t KVUpdateImageIndexData(const char* pagePath, const void* record) {
    return updateIndexData(pagePath, record);
}

int16_t KVUpdateImageOCRText(const char* pagePath, const char* text, int32_t length) {
    return updateOcrText(pagePath, text, length);
}

int16_t KVUpdateImageAnnoData(const char* pagePath, const void* block) {
    return updateAnnotationData(pagePath, block);
}

int16_t KVUpdateImageCellData(const char* pagePath, const char* text) {
    return updateCellData(pagePath, text);
}

int16_t KVUpdateImageCOLDData(const char* pagePath, const char* text, int16_t coldKind) {
    return updateColdData(pagePath, text, coldKind);
}

int16_t PutImageExtraData(const char* pagePath, const void* data, int16_t kind, int32_t length) {
    return putRecord(pagePath, data, kind, length);
}

char* KVGetImageAnnoData(const char* pagePath) {
    return GetExtraDataString(pagePath, kAnnotations);
}

char* KVGetImageCellData(const char* pagePath) {
    return GetExtraDataString(pagePath, kCells);
}

char* KVGetImageOCRText(const char* pagePath) {
    return ocrText(pagePath);
}

int32_t KVGetImageOCRTextExt(void* buffer, const char* pagePath) {
    return copyOcrText(buffer, pagePath);
}

int16_t KVGetImageCOLDData(const char* pagePath, void* buffer, int32_t size) {
    return copyColdText(pagePath, buffer, size);
}

} // extern "C"
