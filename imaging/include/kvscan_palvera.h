#pragma once
// kvscan: settings of the layered page codec (part of the exported function
// set; included by kvscan.h).
//
// The three records cross this boundary as bytes, little-endian, field by
// field; the library reads and writes them that way and never takes a
// record's layout from the compiler.
//
// PVCompressionParams, 80 bytes, twenty u32: size (80), adaptive
// segmentation, threshold, sensitivity, segmentation mode, bits per sample,
// compression ratio (used when above 0), mask compression, background
// compression, background factor, background quality, foreground
// compression, foreground factor, foreground quality, thumbnail
// compression, thumbnail width, thumbnail height, thumbnail quality,
// thumbnail bytes, and a last field that is not used.
//
// PVDecompressionParams, 28 bytes, seven 32-bit values: size (28),
// rotation (kept, not used by decoding), bitonal (compose the mask),
// background, foreground (compose those layers), thumbnail (non-zero:
// decode only the page thumbnail), info valid (KVPVInfo answers 1 only
// when it is above 0).
//
// PVInfo, 68 bytes: u32 size (68), char[16] codec version text, then u32
// values of the last decoded layered page: header bytes, colour type, bits
// per sample, mask present (-1 or 0), mask bytes, background present,
// background bytes, foreground present, foreground bytes, thumbnail
// present, thumbnail bytes, and a last field that decoding sets to 0.

#include <stdint.h>

#include "imaging/include/kvscan_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Copies the compression settings. 1, -3 for a null record, or -509 when
// the size field is not 80 (nothing is copied then).
KVSCAN_API int16_t KVSetPVCompression(const void* record);
// Copies the decompression settings. 1, -3 for a null record, or -509 when
// the size field is not 28 (nothing is copied then).
KVSCAN_API int16_t KVSetPVDecompression(const void* record);
// Copies the information of the last decoded layered page into `record`,
// whose size field must be 68 (else -509, -3 for a null record). 1 when the
// info-valid field of the decompression settings is above 0, else -6; the
// record is filled in both cases.
KVSCAN_API int16_t KVPVInfo(void* record);

#ifdef __cplusplus
}
#endif
