/*
 * Sums the sizes of the regions a caller has not supplied, then carves them out of one block. Both
 * loops must pick and round alike, and the sum has to be taken first, because attached regions no
 * longer count.
 */
#include "codec/wavelet/LayerGeometry.h"
#include "codec/wavelet/Wavelet.h"

namespace tvx::wavelet {

int64_t workingBlockSize(const WaveletState& state) {
    int64_t total = 0;
    for (int i = 0; i < kWaveletRegions; ++i) {
        if (state.region[i] == nullptr && state.regionSize[i] > 0) {
            total += alignUp(state.regionSize[i]);
        }
    }
    return total;
}

bool allRegionsAttached(const WaveletState& state) {
    // A region of size 0 without a pointer also counts as unattached.
    for (const void* region : state.region) {
        if (region == nullptr) {
            return false;
        }
    }
    return true;
}

void attachWorkingBlock(WaveletState& state, void* block) {
    auto* at = static_cast<uint8_t*>(block);
    for (int i = 0; i < kWaveletRegions; ++i) {
        if (state.region[i] == nullptr && state.regionSize[i] > 0) {
            state.region[i] = at;
            at += alignUp(state.regionSize[i]);
        }
    }
}

} // namespace tvx::wavelet
