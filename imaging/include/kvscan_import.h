#pragma once
// kvscan: documents and document data that come from outside (part of the
// exported function set; included by kvscan.h): files of any kind wrapped
// into embedded-document page files, and the document data other scanning
// stations deliver in a private TIFF tag.

#include <stdint.h>

#include "imaging/include/kvscan_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Wraps `source` byte for byte into a new embedded-document page file
// `target`. 1, -100 source not opened, -105, -101 target not created, -103
// read, -104 write, -200; a target that could not be completed is deleted.
KVSCAN_API int16_t KVArchivED(const char* source, const char* target);
// Writes the wrapped file of an embedded-document page file (or its record
// in the folder's CLUSTER.CDX) to `output`. 1, -100, -103 read error or a
// file shorter than its stored size, -503 not an embedded document or
// damaged, -506 an old payload version, -7 no description, -101, -104; an
// output that could not be completed is deleted.
KVSCAN_API int16_t KVExtractED(const char* pageFile, const char* output);
// The name of the wrapped file, as a file name without folders or control
// characters; a new byte string, null on any failure.
KVSCAN_API char* KVEDInfo(const char* pageFile);
// Fills the 1,792-byte record (seven blank-padded 256-byte fields: CNUM,
// INVNO, RETNO, the first two other keys but ANGLE, CREATED_USER, and
// CREATED_DATE with CREATED_TIME) from tag 33846 of a little-endian TIFF's
// first directory. 1, also without the tag (the record is then left as it
// was); -100, -103, -105, -503 not a little-endian TIFF.
KVSCAN_API int16_t TIFFHeaderImport(const char* fileName, void* record);

#ifdef __cplusplus
}
#endif
