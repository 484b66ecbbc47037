#pragma once
// kvscan: painting image slots on a viewer's window (part of the exported
// function set; included by kvscan.h). A window is the handle the viewer
// hands to the library (a KVView); any other pointer is refused.

#include <stdint.h>

#include "imaging/include/kvscan_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Paints the slot's display slot at the window's top-left corner; slot 0
// paints the window black. 1, -11 for a slot not in use or one without a
// display slot, -3 for a window that is no viewer.
KVSCAN_API int16_t KVPaintImage(int16_t slot, void* window);
// Fills the window's client area black. 1, -3 for a window that is no
// viewer.
KVSCAN_API int16_t KVPaintBlack(void* window);

#ifdef __cplusplus
}
#endif
