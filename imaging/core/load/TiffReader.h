#pragma once
// The TIFF reader of the loader: page files, plain TIFF files, and the
// marker pages of COLD and embedded-document page files.

#include "imaging/core/cluster/PageSource.h"

#include <cstdint>

namespace tvx::kvscan::load {

// Load: build a slot. Test: parse as far as possible without one and
// answer 1 for a page that would load.
enum class Mode { Load, Test };

// The answer for a page file that holds an embedded document.
inline constexpr int16_t kEmbeddedDocument = 32000;

// Reads directory `page` (1, 2, 3 ... counting every directory) of the TIFF
// file. `reducedPicture` tells the layered loader that page -2 was asked.
// The new slot's number (or 1 in test mode), kEmbeddedDocument, or a
// negative code; no slot survives a failure.
int16_t readTiff(void* window, const PageSource& source, int page, bool reducedPicture, Mode mode);

// The test-only load of pages 1 to `pages` in one walk along the directory
// chain: 1 when every one would load, else the first failing page's code.
int16_t testTiffPages(const PageSource& source, int pages);

} // namespace tvx::kvscan::load
