#pragma once
// Counting the pages of a TIFF file: image pages (before the first private
// page) and the revisions appended to a page file.

#include "imaging/core/cluster/PageSource.h"

#include <cstdint>

namespace tvx::kvscan::load {

// The directories before the first private page (KV_FP0, KV_FP1, KV_FPS,
// KV_FPC), or -503 for a damaged chain.
int16_t countImagePages(const PageSource& source);
// Directories minus 3 when there are at least 4 (the walk stops after the
// second directory when that is not private: a plain TIFF has none), else
// 0; or -503.
int16_t countRevisions(const PageSource& source);

} // namespace tvx::kvscan::load
