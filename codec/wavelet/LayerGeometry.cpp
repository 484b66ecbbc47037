/*
 * Turns a layer's width and height into the padded plane and strip layout that both writing and
 * header checking build on.
 */
#include "codec/wavelet/LayerGeometry.h"

namespace tvx::wavelet {

int64_t paddedSize(int64_t n, int levels) {
    const int64_t block = int64_t{1} << levels;
    // With 3 levels a block is 8: 17 becomes 24, while 5 becomes 8, a single block, and so grows
    // to 16.
    int64_t rounded = (n + block - 1) / block * block;
    if (rounded / block < 2) {
        rounded += block;
    }
    return rounded;
}

LayerGeometry planGeometry(int64_t width, int64_t height, int components, int levels,
                           bool wantStrips) {
    LayerGeometry g;
    g.width = width;
    g.height = height;
    g.components = components;
    g.levels = levels;
    g.paddedWidth = paddedSize(width, levels);
    g.paddedHeight = paddedSize(height, levels);
    // The unpadded height decides: at 3 levels a height of 8 pads to 16 but stays one strip.
    g.stripMode = wantStrips && height > g.blockSize();
    g.stripHeight = g.stripMode ? g.blockSize() : g.paddedHeight;
    g.stripCount = g.paddedHeight / g.stripHeight;
    return g;
}

int componentsOf(int codingType) {
    switch (codingType) {
    case 1:
        return 1;
    case 2:
    case 4:
    case 6:
    case 8:
        return 3;
    case 5:
    case 7:
        return 4;
    default:
        return 0;
    }
}

} // namespace tvx::wavelet
