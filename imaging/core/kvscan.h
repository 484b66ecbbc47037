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

#ifdef __cplusplus
extern "C" {
#endif

// ---- Image slots --------------------------------------------------------

// A new image slot of width x height pixels (1 bit per pixel) for a page of
// the given resolutions. `window` (may be null) sizes the display slot. A
// file name (not null, empty or starting with a blank) creates the page file
// that the slot is written to; `imageType` is the ImageType code.
int16_t KVCreateImage(void* window, int32_t width, int32_t height, int32_t xdpi, int32_t ydpi,
                      const char* fileName, int32_t imageType);
// The same with the depth given: 1 x 1 bilevel, 8 x 3 (or any sample count
// above 1) 24-bit, 8 x 0 an 8-bit slot with the display palette.
int16_t KVCreateImage_Ext(void* window, int32_t width, int32_t height, int32_t xdpi, int32_t ydpi,
                          const char* fileName, int32_t imageType, int32_t bitsPerSample,
                          int32_t samplesPerPixel);
// Frees a slot with its display, thumbnail and companion slots; a linked
// slot is refused with -11.
int16_t KVUnloadImage(int16_t slot);
// Copies page row `row` (0 = top) into `buffer`, stride bytes; returns the
// stride.
int16_t KVImageReadY(int16_t slot, int32_t row, void* buffer);

// ---- Settings -----------------------------------------------------------

// Interface language (0 is taken as 2) and the faces of annotation and print
// texts; empty names take the language's default face.
int16_t KVSetLanguage(int16_t language, const char* textFont, const char* secondFont,
                      int16_t characterSet);
// Document name of the print jobs the library starts (at most 31 bytes kept).
int16_t KVSetPrintTitle(const char* title);

#ifdef __cplusplus
}
#endif
