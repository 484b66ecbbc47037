#pragma once
// kvscan: COLD pages, pages of computer output kept as text (part of the
// exported function set; included by kvscan.h).

#include <stdint.h>

#include "imaging/include/kvscan_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Keeps the 388-byte COLD layout (little-endian): u16 page width and height
// in tenths of a millimetre, u16 x of the text and y of the first line in
// pixels, u16 extra pixels between lines (a line advances by 40 more),
// u16 resolution (always set to 200), two 128-byte form image files for
// COLD page kinds 1 and 2 (empty or starting with a blank: none), and the
// 60-byte description of the text font. 1.
KVSCAN_API int16_t KVSetCOLD(const void* parameters);
// Writes a new COLD page file holding the NUL-terminated text (lines end
// in a carriage return and a line feed) for COLD page kind 1 or 2. 1, -101,
// -104 (the file is deleted), or the code of storing the text.
KVSCAN_API int16_t KVCreateColdImage(const char* fileName, const char* text, int16_t coldKind);
// Draws `length` bytes of COLD text on a blank page or the kind's form
// image and answers the new slot; -6 before KVSetCOLD, -330 no font (also
// without the program's window system), -331, -201, or the code of loading
// the form or making the slot. Text on a colour form stays black on it.
KVSCAN_API int16_t KVRenderCOLDText(void* window, const char* text, int32_t length,
                                    int16_t coldKind);

#ifdef __cplusplus
}
#endif
