/*
 * Complements the pixel bytes of a 1-bit slot in place, so a second call restores them.
 */
#include "imaging/core/display/InvertBilevelSlot.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/slots/SlotTable.h"

namespace tvx::kvscan {

int16_t InvertBilevelSlot(int slot) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    if (s->BitsPerPixel != 1) {
        return rc::Ok;
    }
    uint8_t* p = slotPixels(*s);
    // The stride counts the padding at each row's end, so those bits are flipped too.
    const std::size_t bytes = static_cast<std::size_t>(s->Height) * s->Stride;
    for (std::size_t i = 0; i < bytes; ++i) {
        p[i] = static_cast<uint8_t>(~p[i]);
    }
    return rc::Ok;
}

} // namespace tvx::kvscan
