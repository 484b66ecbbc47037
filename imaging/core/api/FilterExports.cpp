// Exports of the neighbourhood filter and the noise test.

#include "imaging/core/filters/NeighbourhoodFilter.h"
#include "imaging/include/kvscan.h"

using namespace tvx::kvscan::filters;

extern "C" {

int16_t Do_Filter(int16_t slot, const int16_t* parameters) {
    return doFilter(slot, parameters);
}

int16_t KVNoiseTest(int16_t slot) {
    return noiseTest(slot);
}

} // extern "C"
