#pragma once
// kvscan: loading and saving image files (part of the exported function
// set; included by kvscan.h).
//
// Files come from archives and outside programs: every reader checks what it
// reads and answers a result code for a damaged or hostile file.

#include <stdint.h>

#include "imaging/include/kvscan_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Loads page `page` (1, 2, 3 ..., counting every directory of a TIFF file,
// private pages included) of an image file into a new slot and returns the
// slot (1..32), or 32000 for a page file that holds an embedded document.
// Page 0 returns the number of image pages (the directories before the
// first private page), page -1 the number of revisions appended to a page
// file; page -2 loads the first page for the layered loader's reduced
// picture. TIFF (bilevel uncompressed, Group 4, PackBits, grey, RGB,
// palette, JPEG tile), PCX, JPEG and the program's raw fax files are read;
// a page file missing from its folder is read from the folder's
// CLUSTER.CDX. `window` sizes the new slot's display slot. Failures: -3 name
// longer than 255 bytes, -100 open, -103 read, -105 seek, -200/-201 memory,
// -501 unsupported, -503 damaged structure, -505 page too large, -1 JPEG
// data refused; no slot is left behind.
KVSCAN_API int16_t KVLoadImage(void* window, const char* fileName, int32_t page);
// 1 when the file is a page file with index data; 2 when every page of the
// file would load; -1 when it has no page; else the first failing page's
// code.
KVSCAN_API int16_t KVTestTiff(const char* fileName);
// The kind of a file by its first bytes: 0 unknown, 1 uncompressed TIFF,
// 4 Group 4 TIFF, 5 PCX, 6 raw fax file, 8 BMP, 9 JPEG, 10 JPEG in TIFF,
// 11 PackBits TIFF, 12 layered page; or -100, -103, -105, -200, -201.
KVSCAN_API int16_t KVGetFileType(const char* fileName);

// Writes a slot to a new file (replaced when it exists) in a save format:
// bilevel slots 1 TIFF uncompressed, 4 TIFF Group 4, 5 PCX, 7 PCX fitted to
// a 1,548-pixel fax page, 8 BMP, 12 layered page; colour slots 1
// uncompressed page file, 9 JPEG file of quality 100, 12 layered page,
// 401-500 JPEG page file of quality code - 400. The first argument is not
// read. 1, or -2 the slot is being written as a page file, -11 bad slot,
// -501 format not possible for the slot, -101 create, -104 write, -105
// seek, -200/-201 memory; a file whose writing failed is deleted.
KVSCAN_API int16_t KVSaveImage(void* ignored, const char* fileName, int16_t slot,
                               int32_t saveFormat);
// Turns a JPEG file into a JPEG page file without recoding it. 1, or the
// code of loading the JPEG, of writing the page file, -100/-103 reading the
// JPEG again, -104 a short write.
KVSCAN_API int16_t KVImportJPEG(void* window, const char* jpegFile, const char* pageFile);

#ifdef __cplusplus
}
#endif
