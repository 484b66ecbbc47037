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

#ifdef __cplusplus
}
#endif
