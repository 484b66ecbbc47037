// Annotation blocks come from page files and database rows. The first
// input byte chooses the slot's size and orientation; the rest is the
// block, put into a slot, read back, turned with the slot and clamped to
// the page. The same bytes are also laid into a slot without the checks of
// KVSetAnnotations, as a block built elsewhere would be, to hold the
// walkers to their bounds.

#include "imaging/core/annotations/ClampAnnotations.h"
#include "imaging/core/annotations/RotateAnnotations.h"
#include "imaging/core/memory/GlobalMemory.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/include/kvscan.h"
#include "platform/bstr/BStr.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace tvx::kvscan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const uint8_t choice = data[0];
    // The caller's block always holds as many bytes as its length field
    // says; beyond the input they are zero.
    std::vector<uint8_t> block(65536 + 16, 0);
    std::memcpy(block.data(), data + 1, std::min<size_t>(size - 1, 65536));

    const int width = 1 + (choice & 0x0F) * 37;
    const int height = 1 + (choice >> 4) * 53;
    int16_t slot = KVCreateImage(nullptr, width, height, 200, 200, nullptr, 0);
    if (slot <= 0) {
        return 0;
    }
    const int16_t angles[] = {0, 90, 180, 270};
    KVSetOrientation(slot, angles[choice & 3]);
    if (KVSetAnnotations(slot, block.data()) == 1) {
        tvx_bstr_free(KVGetAnnotations(slot));
        std::vector<uint8_t> copy(512);
        KVGetAnnotations2(slot, copy.data(), static_cast<int16_t>(copy.size()));
        KVSetOrientation(slot, angles[(choice >> 2) & 3]);
        KVSetOrientation(slot, 0);
        tvx_bstr_free(KVGetAnnotations(slot));
    }

    // Unchecked: the raw bytes as the slot's block.
    ImageSlot* s = usedSlot(slot);
    const size_t length = tvx::le::u16(block.data());
    GlobalMemory raw(length == 0 ? 1 : length);
    std::memcpy(raw.data(), block.data(), length);
    globalFree(s->AnnotationBlock);
    s->AnnotationBlock = raw.release();
    for (int turn : {90, 180, 270, 45}) {
        RotateAnnotations(slot, turn, 0, 0);
    }
    ClampAnnotationsToPage(slot);
    tvx_bstr_free(KVGetAnnotations(slot));
    KVUnloadImage(slot);
    return 0;
}
