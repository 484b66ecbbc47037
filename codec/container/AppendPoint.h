// Finding where a page can be appended to an existing page file, and
// patching the old pages once the new one has been written: their page
// counts grow by one and the last directory links to the new page.
#pragma once

#include "codec/core/ByteWriter.h"
#include "codec/include/pvcodec.h"

#include <cstdint>

namespace pvc {

struct AppendPlan {
    uint32_t fileLength = 0; // where the old file ends
    uint32_t pageStart = 0;  // even offset at or after the end
    uint16_t pageIndex = 0;
    uint16_t pageCount = 0;
    uint32_t linkOffset = 0; // the last directory's next-offset field
};

// 0 with the plan, or -23 when the file cannot take another page.
int findAppendPoint(IPV_ReadFn read, void* user, AppendPlan& plan);

// Raises every old page count by one and links the last directory to the new
// page. Called only after the new page is completely written. -21 on a short
// write; counts already raised are put back.
int patchAppend(IPV_ReadFn read, void* user, const AppendPlan& plan, ByteWriter& out);

} // namespace pvc
