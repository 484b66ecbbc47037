#pragma once
// The extra data of a page file as callers see it: the index record in its
// unpacked form, OCR, annotation, keyword-cell and COLD texts. Each call
// checks what it is given and reads or rewrites the page's extra-data block.

#include <cstdint>

namespace tvx::kvscan::extra {

// Reads the page's index record into `record` (1,592 bytes). 1, -7 none,
// -4 bad version, -506 damaged, or a file error.
int16_t readIndexData(const char* pagePath, void* record);
// Attaches a packed copy of `record` to the slot for the page file it
// writes (the old one goes first, also when the new one is refused).
int16_t attachIndexData(int slot, const void* record);
// Packs `record` and stores it as the page's index record.
int16_t updateIndexData(const char* pagePath, const void* record);
// Stores the OCR text (1..65,000 bytes).
int16_t updateOcrText(const char* pagePath, const char* text, int32_t length);
// Stores an annotation block (its first u16 is its length).
int16_t updateAnnotationData(const char* pagePath, const void* block);
// Stores the NUL-terminated keyword-cell text.
int16_t updateCellData(const char* pagePath, const char* text);
// Stores the NUL-terminated COLD text of a COLD page kind.
int16_t updateColdData(const char* pagePath, const char* text, int coldKind);
// Stores `length` bytes as one record of `kind`, or with 'F' as the block.
int16_t putRecord(const char* pagePath, const void* data, int kind, int32_t length);
// The COLD text when the page has one, else its OCR text, as a new byte
// string; null when there is neither (the code is in the last-result word).
char* ocrText(const char* pagePath);
// The length of ocrText; with a buffer the text is copied into it.
int32_t copyOcrText(void* buffer, const char* pagePath);
// The COLD text without its two leading bytes, at most `size` bytes; the
// bytes copied, or -1 when the page has no COLD text.
int16_t copyColdText(const char* pagePath, void* buffer, int32_t size);

} // namespace tvx::kvscan::extra
