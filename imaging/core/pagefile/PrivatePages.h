#pragma once
// The private pages that follow the image page of a page file: the two bit
// planes of the four-level gray thumbnail after a bilevel page (KV_FP1,
// KV_FP0), or the JPEG thumbnail and a 1 x 1 dummy page after a colour
// page (KV_FPS, KV_FPD), then the extra-data block.

#include "imaging/core/files/OpenFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvx::kvscan {

inline constexpr uint32_t kPlaneBytes = 2226; // 159 rows of 14 bytes
inline constexpr uint32_t kBilevelPrivateBytes = 2396 + 2384;

// One bit plane of the slot's thumbnail (8-bit levels): high = levels 2 and
// above, low = levels 1 and 3 and above. 2,226, or -11, -4, -201.
int WriteThumbnailPlane(uint8_t* buffer, int slot, bool high);

// The extra-data block the writers put into a new page file: the slot's
// packed index record, or "_KV-IMAGE_", NUL, version 0.
std::vector<uint8_t> newPageBlock(int slot);

// Lays out KV_FP1, KV_FP0 and the block from file position `p1` into
// `out` (kBilevelPrivateBytes + block length). 1 or a plane's code.
int16_t buildBilevelPrivatePages(uint8_t* out, uint32_t p1, int slot,
                                 const std::vector<uint8_t>& block);

// Writes KV_FPS, KV_FPD and the block at the end of `file` (the image data
// ending at `dataEnd`). Answers the new end of the file in `end`. 1, -104, -105, or the JPEG
// writer's code.
int16_t writeColourPrivatePages(OpenFile& file, uint64_t dataEnd, int slot, int quality,
                                const std::vector<uint8_t>& block, uint64_t& end);

} // namespace tvx::kvscan
