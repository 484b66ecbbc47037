#include "imaging/core/slots/PixelAccess.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/memory/SharedHandles.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <array>

namespace tvx::kvscan {

namespace {
std::array<uint8_t, kPixelAccessInfoBytes> g_info{};
} // namespace

int16_t lockSlotPixels(int slot, void** pixels, const void** info) {
    const ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    if (pixels == nullptr || info == nullptr) {
        return rc::BadArgument;
    }
    le::put32(g_info.data(), s->Width);
    le::put32(g_info.data() + 4, s->Height);
    le::put32(g_info.data() + 8, s->DpiX);
    le::put32(g_info.data() + 12, s->DpiY);
    le::put32(g_info.data() + 16, s->Stride);
    le::put16(g_info.data() + 20, s->BitsPerPixel);
    *pixels = slotPixels(*s);
    *info = g_info.data();
    // The caller may read the rows and the record through the guarded byte
    // read until the matching unlock.
    registerRange(slot, *pixels, static_cast<std::size_t>(s->Height) * s->Stride);
    registerRange(slot, g_info.data(), g_info.size());
    return rc::Ok;
}

int16_t unlockSlotPixels(int slot) {
    // Slot memory never moves while the slot lives; unlocking only ends the
    // loan of the rows and the record.
    const ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    releaseRange(slot, slotPixels(*s));
    releaseRange(slot, g_info.data());
    return rc::Ok;
}

} // namespace tvx::kvscan
