// Exports of the operations that make slots from slots.

#include "imaging/core/slotops/SlotOperations.h"
#include "imaging/include/kvscan.h"

using namespace tvx::kvscan;

extern "C" {

int16_t BWImageCopy(int16_t slot) {
    return bilevelCopy(slot);
}

int16_t KVDuplicateImage(int16_t slot) {
    return duplicateImage(slot);
}

int16_t KVTestpatternFill(int16_t slot, int16_t pattern, int16_t density) {
    return fillTestPattern(slot, pattern, density);
}

} // extern "C"
