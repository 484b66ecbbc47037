#pragma once
// The paper under a bilevel layered page. A bilevel slot is coded as a grey
// page without foreground, whose background layer is the blank paper, and
// readers know such a page by that layer's size (kBlankPaperBytes). A page
// so dense that the codec finds no paper to average (a tiny page, an
// all-black one) would get a layer of unknown middle grey instead: it would
// load as a grey page with its white pixels grey. A bilevel run therefore
// gives its page the background layer that a blank page of its size gets.

#include "imaging/core/pagefile/TiffDirectory.h"
#include "imaging/core/palvera/PvCallbacks.h"
#include "imaging/core/palvera/PvCompression.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tvx::kvscan::palvera {

// The size of the blank paper layer, by which a grey page without
// foreground is known as a bilevel page.
inline constexpr uint32_t kBlankPaperBytes = 256;

// Where a page the codec has just written keeps its background layer.
struct LayerPlace {
    uint32_t offset = 0;  // of the layer's data
    uint32_t bytes = 0;   // its length
    uint32_t countAt = 0; // of the value field that holds the length
};

// The background layer ("bac") of the page that `read` gives, found along
// the codec's own directory chain from offset 8 (before kvscan's marks
// move the first link); nullopt when the page has none.
std::optional<LayerPlace> findBackgroundLayer(const tiff::ReadAt& read);

// The background layer the codec writes for a blank bilevel page of
// `shape`; empty when that run fails.
std::vector<uint8_t> blankPaperLayer(const RunShape& shape);

// Puts the blank paper under the bilevel page that `out` holds when the
// codec gave it another background. The layer is the last data of the
// page, so the new one takes its place and the end of data follows it.
// 1, or -104 when the file could not be written. A page whose blank paper
// cannot be made (no memory) keeps the codec's layer and loads as a grey
// page, as it would have without this step.
int16_t giveBlankPaper(PageOutput& out, const RunShape& shape);

} // namespace tvx::kvscan::palvera
