#pragma once
// kvscan: acquiring pages from a scanner for capture clients (part of the
// exported function set; included by kvscan.h).
//
// Calling order: TWAIN_Enter with a non-zero value; optionally
// TWAIN_SelectSource then TWAIN_SelectSourceSense; optionally TWAIN_GetCap
// and TWAIN_SetCap; then TWAIN_Scan again and again until it answers 1 (a
// page is ready: TWAIN_GetWindow for its geometry, TWAIN_Read_ImageData
// until it answers 4), -3 (end of batch, failure, cancel) or -6; finally
// TWAIN_Leave. A new batch starts with TWAIN_Leave and TWAIN_Enter.
// -701 means a source selection is in progress, -702 that a TWAIN_Scan
// step is pending.

#include <stdint.h>

#include "imaging/include/kvscan_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Opens the scanner connection and the default source. 1; -1 for the
// value 0; -711 no scanner access; -712 no source opens; -701, -702.
KVSCAN_API int16_t TWAIN_Enter(uint32_t connection);
// Ends the connection. 1.
KVSCAN_API int16_t TWAIN_Leave(uint32_t unused);
// Lets the user choose the source. 1; -1 without a connection; -701, -702.
KVSCAN_API int16_t TWAIN_SelectSource(void);
// Takes a finished selection over (the chosen source is opened): -1, also
// without a connection; 0 when no selection is in progress; -702.
KVSCAN_API int16_t TWAIN_SelectSourceSense(void);
// Current value of a capability (whole part of fixed values); 0 when the
// source has none; -701, -702.
KVSCAN_API int32_t TWAIN_GetCap(uint32_t capability);
// Sets a capability and answers the value now in force; -32000 when the
// source refused it; -65536 for a read-only, unsupported or unknown
// capability; 0 when no source opens; -701, -702.
KVSCAN_API int32_t TWAIN_SetCap(uint32_t capability, uint32_t value);
// One step of the acquisition: 4 call again, 1 a page is ready, -3 end of
// batch or failure, -6 the source asked to be closed, 0 no connection.
// Bit 0 of `flags` asks for the source's own dialog.
KVSCAN_API int16_t TWAIN_Scan(uint8_t flags);
// Abandons the batch. 1; -701.
KVSCAN_API int16_t TWAIN_Stop(void);
// Fills the 42-byte window record of the page (resolutions, size, bits,
// kind). 1.
KVSCAN_API int16_t TWAIN_GetWindow(void* info);
// Copies up to `maximum` (modulo 65536) bytes of the page's 32-byte stream
// header; 1 more header bytes remain; 4 the header is complete and the
// page is the caller's: bytes 26-29 hold the handle of its bitmap (read it
// with KVLockHandle, free it with KVFreeHandle); -1 no page; -701, -702.
KVSCAN_API int16_t TWAIN_Read_ImageData(uint32_t maximum, void* buffer);
// Bytes delivered by the last TWAIN_Read_ImageData.
KVSCAN_API uint16_t TWAIN_GetDatasize(void);

// ---- Streamed pages -------------------------------------------------------
// A scanning client fills the page file of a slot made with a file name
// (KVCreateImage) while the page is scanned: pieces of rows (uncompressed
// bilevel rows, Group 4 code for ImageType 4, rows coded to Group 4 for
// ImageType 260, rows of samples for colour pages), or a 32-byte stream
// header as TWAIN_Read_ImageData delivers it, whose handle hands over a
// whole page. 1, -11, -4 no display slot, -2, -1000 the piece does not fit
// (nothing of it is taken), -104 a write to the page file failed, -553 a
// bitmap that does not fit the page. A count of 1 without data signals the
// end; pieces above 30,500 bytes are taken in two halves.
KVSCAN_API int16_t KVAppendImageData(int16_t slot, int32_t count, const void* data);
KVSCAN_API int16_t KVAppendImageData2(int16_t slot, int32_t count, const void* data);
// Ends the page: cuts it to the rows that arrived, adds the thumbnail
// pages and extra data and closes the file. 1, -11, -2, -102, or the code
// of finishing the file.
KVSCAN_API int16_t KVEndAppendImageData(int16_t slot);

#ifdef __cplusplus
}
#endif
