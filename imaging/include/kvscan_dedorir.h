#pragma once
// kvscan: handing archive pages over to the Dedorir document system (part
// of the exported function set; included by kvscan.h).

#include <stdint.h>

#include "imaging/include/kvscan_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Exports one page file for Dedorir. A bilevel page (uncompressed or Group
// 4, a COLD page rendered to Group 4) becomes a page of the little-endian
// TIFF `target`, or is appended to an existing TIFF in that file's own byte
// order; a JPEG colour page is copied, and a layered or uncompressed colour
// page saved, as JPEG beside it with the extension "JPG"; an embedded
// document is written under the target's name with its own extension.
// `record` (1,028 bytes, may be null) goes packed into 1,024 bytes of the
// page's ImageDescription when its first byte is not 0; without a record,
// files of the same name are kept apart in numbered folders. The target is
// replaced only once the whole page is written: a failure leaves it as it
// was. 1, or -100, -101, -103, -104, -105, -200, -501, -502, -503, -3 (a
// JPEG name for a target ending in "."), -110 (folder or move), -111
// (rename), or the code of loading, saving or extracting the page.
KVSCAN_API int16_t DedorirExportFile(const char* sourcePage, const char* target, const void* record,
                                     void* window);

#ifdef __cplusplus
}
#endif
