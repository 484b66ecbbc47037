// Exports of the annotation blocks held in image slots.

#include "imaging/core/annotations/SlotAnnotations.h"
#include "imaging/include/kvscan.h"

using namespace tvx::kvscan;

extern "C" {

int16_t KVSetAnnotations(int16_t slot, const void* block) {
    return setSlotAnnotations(slot, block);
}

char* KVGetAnnotations(int16_t slot) {
    return slotAnnotations(slot);
}

int16_t KVGetAnnotations2(int16_t slot, void* buffer, int16_t size) {
    return copySlotAnnotations(slot, buffer, size);
}

} // extern "C"
