#pragma once
// Decoding a layered page into a new image slot: the layers chosen by the
// decompression settings composed at full size, or the page thumbnail.

#include "imaging/core/cluster/PageSource.h"
#include "imaging/core/palvera/PvCallbacks.h"

#include <cstdint>

namespace tvx::kvscan::palvera {

struct DecodeRequest {
    void* window = nullptr;
    const PageSource* page = nullptr;
    uint64_t pageStart = 0; // added to every offset the codec reads
    uint32_t dataSize = 0;  // the tail directory's offset: reads stop there
    bool thumbnailRequest = false;
    int xdpi = 300;
    int ydpi = 300;
    RestorationRecord restoration{}; // the codec's own bytes where kvscan changed the page
};

// The new slot's number, or a negative code: -490 - s for a codec status s
// other than 0, -505 for a page beyond what a slot holds, the slot
// creation's code. Fills the page information of KVPVInfo. The caller sets
// the slot's ImageType.
int16_t DecodePVPage(const DecodeRequest& request);

// The delivery of composed lines into a slot (the codec's output callback).
enum class SlotFormat { Bilevel, Grey, Colour };
struct OutputTarget {
    int16_t slot = 0;
    SlotFormat format = SlotFormat::Colour;
    int32_t colourType = 0; // of the lines the codec delivers
    int32_t lineStride = 0;
    int width = 0;
    int nextRow = 0; // page row (from the top) filled next
};
int PVOutputRows(const void* lines, int32_t count, void* user);

} // namespace tvx::kvscan::palvera
