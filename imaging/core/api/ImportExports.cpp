// Exports of embedded-document files and the TIFF header import.

#include "imaging/core/edoc/EmbeddedDocument.h"
#include "imaging/core/tiffheader/TiffHeaderImport.h"
#include "imaging/include/kvscan.h"
#include "platform/bstr/BStr.h"

extern "C" {

int16_t KVArchivED(const char* source, const char* target) {
    return tvx::kvscan::edoc::archiveDocument(source, target);
}

int16_t KVExtractED(const char* pageFile, const char* output) {
    return tvx::kvscan::edoc::extractDocument(pageFile, output);
}

char* KVEDInfo(const char* pageFile) {
    auto name = tvx::kvscan::edoc::documentName(pageFile);
    if (!name) {
        return nullptr;
    }
    return tvx_bstr_alloc(name->data(), static_cast<uint32_t>(name->size()));
}

int16_t TIFFHeaderImport(const char* fileName, void* record) {
    return tvx::kvscan::tiffheader::importTiffHeader(fileName, static_cast<uint8_t*>(record));
}

} // extern "C"
