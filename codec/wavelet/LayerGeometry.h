// Sizes of a coded layer: the padded plane the transform works on and its
// division into strips, as chunk CB records them.
#pragma once

#include <cstdint>

namespace tvx::wavelet {

// Working regions and the parts cut from them start on 16-byte boundaries.
inline constexpr int64_t alignUp(int64_t n) {
    return (n + 15) & ~int64_t{15};
}

struct LayerGeometry {
    int64_t width = 0;
    int64_t height = 0;
    int32_t components = 1;
    int32_t levels = 0;
    int64_t paddedWidth = 0;
    int64_t paddedHeight = 0;
    int64_t stripHeight = 0;
    int64_t stripCount = 0;
    bool stripMode = false;

    int64_t blockSize() const { return int64_t{1} << levels; }
    int64_t rowValues() const { return paddedWidth * components; }
    // Strips the coefficient ring holds: two in strip mode (a strip's
    // coefficients are final only once the next one is in), else the layer.
    int32_t ringSlots() const { return stripMode ? 2 : 1; }
    int64_t ringValues() const { return ringSlots() * stripHeight * rowValues(); }
    int64_t nodesPerStrip() const { return stripHeight * rowValues() / 4; }
};

// n rounded up to a multiple of 2^levels, and one more such step when that
// leaves fewer than two: every sequence the transform meets is then even and
// at least 4 long.
int64_t paddedSize(int64_t n, int levels);

// The layout a writer records: strip mode only when it gives more than one
// strip, that is when the layer is higher than one block.
LayerGeometry planGeometry(int64_t width, int64_t height, int components, int levels,
                           bool wantStrips);

// Components of a coding type, 0 for a type a reader does not accept.
int componentsOf(int codingType);

} // namespace tvx::wavelet
