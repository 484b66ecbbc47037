#pragma once
// kvscan: the exported function set of the imaging library.
//
// Every function returns a 16-bit result: 1 (or a slot number, a count) on
// success, a negative result code on failure (-3 bad argument, -7 not found,
// -11 bad slot, -100 open, -103 read, -104 write, -501 unsupported, -503 bad
// file structure, -506 bad extra data ...). Functions that return a byte
// string leave their code in the last-result word; the caller frees the
// string with tvx_bstr_free (platform/bstr/BStr.h).
//
// Image slots are numbered 1..32. File names are byte strings in the system
// code page, at most 255 bytes; '\' and '/' both separate folders.

#include <stdint.h>

#include "imaging/include/kvscan_api.h"

#include "imaging/include/kvscan_barcode.h"
#include "imaging/include/kvscan_cold.h"
#include "imaging/include/kvscan_dedorir.h"
#include "imaging/include/kvscan_display.h"
#include "imaging/include/kvscan_import.h"
#include "imaging/include/kvscan_io.h"
#include "imaging/include/kvscan_palvera.h"
#include "imaging/include/kvscan_pixels.h"
#include "imaging/include/kvscan_text.h"
#include "imaging/include/kvscan_twain.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Image slots --------------------------------------------------------

// A new image slot of width x height pixels (1 bit per pixel) for a page of
// the given resolutions. `window` (may be null) sizes the display slot. A
// file name (not null, empty or starting with a blank) creates the page file
// that the slot is written to; `imageType` is the ImageType code.
KVSCAN_API int16_t KVCreateImage(void* window, int32_t width, int32_t height, int32_t xdpi,
                                 int32_t ydpi, const char* fileName, int32_t imageType);
// The same with the depth given: 1 x 1 bilevel, 8 x 3 (or any sample count
// above 1) 24-bit, 8 x 0 an 8-bit slot with the display palette.
KVSCAN_API int16_t KVCreateImage_Ext(void* window, int32_t width, int32_t height, int32_t xdpi,
                                     int32_t ydpi, const char* fileName, int32_t imageType,
                                     int32_t bitsPerSample, int32_t samplesPerPixel);
// Frees a slot with its display, thumbnail and companion slots; a linked
// slot is refused with -11.
KVSCAN_API int16_t KVUnloadImage(int16_t slot);
// Copies page row `row` (0 = top) into `buffer`, stride bytes; returns the
// stride.
KVSCAN_API int16_t KVImageReadY(int16_t slot, int32_t row, void* buffer);
// Direct access to a slot's pixels: `pixels` gets the address of the first
// stored row, which is the bottom row of the page (rows run upward, stride
// bytes apart), `info` that of a 22-byte record the next call overwrites
// (u32 width, height, x and y resolution, stride, u16 bits per pixel). 1,
// -11 for a slot not in use, -3 for a null out-pointer. Each successful
// call is matched by one KVRecUnlockImgPtr.
KVSCAN_API int16_t KVRecLockImgPtr(int16_t slot, void** pixels, const void** info);
KVSCAN_API int16_t KVRecUnlockImgPtr(int16_t slot);

// ---- Page files -----------------------------------------------------------

// Gives the TIFF page `pagePath` its thumbnail pages and extra data from the
// slot (a big-endian file is turned into little-endian first), or, when it
// has them, replaces its index record with the one attached to the slot.
KVSCAN_API int16_t KVUpdateImageMinipic(int16_t slot, const char* pagePath);

// ---- Extra data of page files (index record, annotations, cells, COLD and
// OCR text) ----------------------------------------------------------------

// Reads the page's index record into `record` (1,592 bytes). 1, -7 none,
// -4 bad version, -506 damaged, or a file error. The page may lie in the
// archive's CLUSTER.CDX.
KVSCAN_API int16_t KVGetImageIndexData(const char* pagePath, void* record);
// Attaches a packed copy of `record` to the slot for the page file it
// writes. -3 when the identification is empty or lacks "_KV".
KVSCAN_API int16_t KVSetImageIndexData(int16_t slot, const void* record);
// Packs `record` and stores it as the page's index record.
KVSCAN_API int16_t KVUpdateImageIndexData(const char* pagePath, const void* record);
// Stores the OCR text (1..65,000 bytes).
KVSCAN_API int16_t KVUpdateImageOCRText(const char* pagePath, const char* text, int32_t length);
// Stores an annotation block (its first u16 is its length).
KVSCAN_API int16_t KVUpdateImageAnnoData(const char* pagePath, const void* block);
// Stores the NUL-terminated keyword-cell text.
KVSCAN_API int16_t KVUpdateImageCellData(const char* pagePath, const char* text);
// Stores the NUL-terminated COLD text of a COLD page kind (1 or 2).
KVSCAN_API int16_t KVUpdateImageCOLDData(const char* pagePath, const char* text, int16_t coldKind);
// Stores one record of `kind` ('I', 'A', 'C', 'D', 'O'), or with 'F' the
// whole block.
KVSCAN_API int16_t PutImageExtraData(const char* pagePath, const void* data, int16_t kind,
                                     int32_t length);
// Byte strings of the page's annotation block and cell text; null when
// there is none (the code is in the last-result word).
KVSCAN_API char* KVGetImageAnnoData(const char* pagePath);
KVSCAN_API char* KVGetImageCellData(const char* pagePath);
// The page's COLD text (with its two leading bytes) when it has one, else
// its OCR text.
KVSCAN_API char* KVGetImageOCRText(const char* pagePath);
// Length of the text of KVGetImageOCRText (0 when none); with a buffer the
// text is copied into it.
KVSCAN_API int32_t KVGetImageOCRTextExt(void* buffer, const char* pagePath);
// The COLD text without its two leading bytes, at most `size` bytes; the
// bytes copied, or -1 when the page has no COLD text.
KVSCAN_API int16_t KVGetImageCOLDData(const char* pagePath, void* buffer, int32_t size);

// ---- Cluster files ----------------------------------------------------------

// Appends the page file to CLUSTER.CDX in `directory` (created when
// missing). -1 when its number is stored already.
KVSCAN_API int16_t KVClusterAppend(const char* directory, const char* filePath);
// Copies a page file, or its record in the cluster, to a new file.
KVSCAN_API int16_t KVExtractImage(const char* storedPath, const char* targetPath);

// ---- Annotations --------------------------------------------------------

// Stores a copy of an annotation block given at orientation 0 in the slot
// (replacing the one it had, also when the new one is refused).
KVSCAN_API int16_t KVSetAnnotations(int16_t slot, const void* block);
// The slot's block at orientation 0 as a new byte string; null when none.
KVSCAN_API char* KVGetAnnotations(int16_t slot);
// Copies the slot's block at orientation 0, at most `size` bytes; the bytes
// copied, 0 when there is none.
KVSCAN_API int16_t KVGetAnnotations2(int16_t slot, void* buffer, int16_t size);

// ---- View state ---------------------------------------------------------

// Turns the slot's pixels and annotations to 0, 90, 180 or 270 degrees
// clockwise from the page as loaded. -3 for any other angle.
KVSCAN_API int16_t KVSetOrientation(int16_t slot, int16_t angle);
// Moves the top-left corner of the visible area (zoomed display pixels).
KVSCAN_API int16_t KVSetPaintPos(int16_t slot, uint16_t x, uint16_t y);
// Sets the page size at the zoom, never above the page and at most 1:128.
KVSCAN_API int16_t KVSetZoom(int16_t slot, uint32_t width, uint32_t height);
// Fills the 302-byte image information record.
KVSCAN_API int16_t KVImageInfo(int16_t slot, void* record);

// ---- Slot operations ----------------------------------------------------

// A bilevel copy of a 24-bit slot (a pixel is black below a sum of 384).
KVSCAN_API int16_t BWImageCopy(int16_t slot);
// A memory copy of a slot with its annotations, file name and print data.
KVSCAN_API int16_t KVDuplicateImage(int16_t slot);
// Fills the slot with test pattern 1 (24-bit bands), 2 (bilevel density in
// percent: 0, 1, 3, 6, 12, 25, 50, 75, 100), 3 (broken lines) or 4
// (broken columns). -40 when the pattern does not fit the depth.
KVSCAN_API int16_t KVTestpatternFill(int16_t slot, int16_t pattern, int16_t density);

// ---- Settings -----------------------------------------------------------

// Interface language (0 is taken as 2) and the faces of annotation and print
// texts; empty names take the language's default face.
KVSCAN_API int16_t KVSetLanguage(int16_t language, const char* textFont, const char* secondFont,
                                 int16_t characterSet);
// Document name of the print jobs the library starts (at most 31 bytes kept).
KVSCAN_API int16_t KVSetPrintTitle(const char* title);

// ---- Printing -------------------------------------------------------------

// The print dialog's values shared by the process: a 28-byte record of
// seven u32 (from page, to page, min page, max page, copies, dialog flags,
// result of the last dialog). Set copies the record in and clears the
// result; Get copies it out. 1, -3 for a null record.
KVSCAN_API int16_t KVSetCommonDialog(const void* settings);
KVSCAN_API int16_t KVGetCommonDialog(void* settings);
// Print data of a slot, used up by its next printing: a header printed in a
// band above the image (lines separated by CR LF), a trailer text for the
// job's last page, a note page after the image, padding of an odd page
// count for duplex printing. Empty texts leave none. 1, -11, -200.
KVSCAN_API int16_t KVSetPrintParameter(int16_t slot, const char* header, const char* trailer,
                                       uint16_t notePage, uint16_t duplexPadding);

// ---- Printers ---------------------------------------------------------------

// Up to 40 printers, 384-byte records: driver, device name and port, 128
// bytes each, blank-padded, no terminator. `capacity` is the number of
// records the buffer holds; at most that many are written. The count, or
// -3 for a null buffer.
KVSCAN_API int16_t GetPrinterNames2(void* buffer, int16_t capacity);
// Paper sources of a printer (empty name: the default printer): 28-byte
// records (u32 number, 24-byte name blank-padded), at most `capacity`.
// The number of sources the printer has, or -1 for an unknown printer.
KVSCAN_API int16_t GetPrinterBins(const char* device, void* buffer, int16_t capacity);
// Paper sizes: 76-byte records (u32 code, i32 width and length in tenths of
// a millimetre, 64-byte name blank-padded), at most `capacity`. The number
// of sizes, or -1.
KVSCAN_API int16_t GetPrinterPapers(const char* device, void* buffer, int16_t capacity);
// 1 when the printer has a setup dialog, -1 when the printer is unknown.
KVSCAN_API int16_t TestExtDeviceMode(const char* device);
// Shows the printer's setup dialog with the settings kept in
// `settingsFile` (created when missing); 1 when the user confirmed (the
// settings are written back), else -1 and the file keeps its content.
KVSCAN_API int16_t ShowExtDeviceMode(const char* device, const char* settingsFile);

#ifdef __cplusplus
}
#endif
