#pragma once
// kvscan: reading one-dimensional barcodes from an image slot (part of the
// exported function set; included by kvscan.h).

#include <stdint.h>

#include "imaging/include/kvscan_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Reads up to five barcodes of one symbology. `request` is 414 bytes,
// little-endian: u16 flags (bits 0-4 the symbology: 1 Code 39,
// 2 Interleaved 2 of 5, 3 Codabar, 4 Code 128; 0x20 verify and remove the
// check character; 0x40 whiten each row by the four below it; 0x80 search
// again for vertical codes when fewer were found than wanted; bits 8-14
// the minimum number of characters between start and stop), i16 the
// number wanted (1-5), then five results of 82 bytes: the text (at most 75
// characters, NUL-terminated, "?" for an unreadable character) and its i16
// length. Answers the number found, negative when any of them was read on
// one line only or failed its check; -11 for a slot not in use. Codes on
// one text line come left to right. The slot is not changed.
KVSCAN_API int16_t KVImage2Barcode(int16_t slot, void* request);

#ifdef __cplusplus
}
#endif
