// Putting an annotation block into an image slot and taking it out. The
// slot's copy follows the slot's orientation; callers always see the page
// at orientation 0.

#include "imaging/core/annotations/SlotAnnotations.h"

#include "imaging/core/annotations/AnnotationBlock.h"
#include "imaging/core/annotations/ClampAnnotations.h"
#include "imaging/core/annotations/RotateAnnotations.h"
#include "imaging/core/common/LastResult.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/memory/GlobalMemory.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bstr/BStr.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace tvx::kvscan {

namespace {

// A copy of the slot's block turned back to orientation 0; empty when the
// slot has none.
GlobalMemory blockAtOrientationZero(const ImageSlot& s) {
    uint8_t* block = globalLock(s.AnnotationBlock);
    if (block == nullptr || globalSize(s.AnnotationBlock) < anno::kHeaderBytes) {
        return {};
    }
    // A block the viewer built holds what its length field says; anything
    // else is cut to the memory there is.
    std::size_t length = std::min<std::size_t>(le::u16(block), globalSize(s.AnnotationBlock));
    GlobalMemory copy(length);
    if (!copy || length < anno::kHeaderBytes) {
        return {};
    }
    std::memcpy(copy.data(), block, length);
    switch (s.Orientation) {
    case 90:
        rotateAnnotationBlock(copy.data(), length, 270, s.Width, s.Height);
        break;
    case 180:
        rotateAnnotationBlock(copy.data(), length, 180, s.Width, s.Height);
        break;
    case 270:
        rotateAnnotationBlock(copy.data(), length, 90, s.Width, s.Height);
        break;
    default:
        break;
    }
    return copy;
}

} // namespace

int16_t setSlotAnnotations(int slot, const void* block) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    globalFree(s->AnnotationBlock);
    s->AnnotationBlock = nullptr;
    if (block == nullptr) {
        return rc::BadArgument;
    }
    const auto* b = static_cast<const uint8_t*>(block);
    std::size_t length = le::u16(b);
    if (length == 0 || std::memcmp(b + 2, "ANNO", 4) != 0) {
        return rc::BadRecord;
    }
    // Blocks come from page files and database rows: an entry of size 0 or
    // one that runs past the block would send every later walk astray.
    if (!anno::isValidBlock(b, length)) {
        return rc::BadRecord;
    }
    GlobalMemory copy(length);
    if (!copy) {
        return rc::NoMemory;
    }
    std::memcpy(copy.data(), b, length);
    s->AnnotationBlock = copy.release();
    switch (s->Orientation) {
    case 90:
        RotateAnnotations(slot, 90, s->Height, s->Width);
        break;
    case 180:
        RotateAnnotations(slot, 180, s->Width, s->Height);
        break;
    case 270:
        RotateAnnotations(slot, 270, s->Height, s->Width);
        break;
    default:
        break;
    }
    ClampAnnotationsToPage(slot);
    return rc::Ok;
}

char* slotAnnotations(int slot) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        setLastResult(rc::BadSlot);
        return nullptr;
    }
    if (s->AnnotationBlock == nullptr) {
        setLastResult(rc::NotFound);
        return nullptr;
    }
    GlobalMemory copy = blockAtOrientationZero(*s);
    if (!copy) {
        setLastResult(rc::LockFailed);
        return nullptr;
    }
    char* result = tvx_bstr_alloc(copy.data(), static_cast<uint32_t>(copy.size()));
    setLastResult(result != nullptr ? rc::Ok : rc::NoMemory);
    return result;
}

int16_t copySlotAnnotations(int slot, void* buffer, int size) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr || s->AnnotationBlock == nullptr || buffer == nullptr || size <= 0) {
        return 0;
    }
    GlobalMemory copy = blockAtOrientationZero(*s);
    if (!copy) {
        return 0;
    }
    std::size_t n = std::min<std::size_t>(copy.size(), static_cast<std::size_t>(size));
    std::memcpy(buffer, copy.data(), n);
    return static_cast<int16_t>(n);
}

} // namespace tvx::kvscan
