// The codec's two uses of the wavelet coder: coding one finished colour or
// grey layer into a layer stream, and decoding one layer stream back into
// samples. Every negative code of the coder becomes -100 (writing) or -13
// (reading) here.
#pragma once

#include "codec/core/Allocator.h"
#include "codec/core/ByteWriter.h"
#include "codec/mask/MaskCoder.h"

#include <cstddef>
#include <cstdint>

namespace pvc {

// The coder needs at least three decomposition levels; fewer would leave the
// tree of coefficient quads without its coarsest nodes.
inline constexpr int kMinWaveletLevels = 3;
inline constexpr int kMaxWaveletLevels = 10;

struct LayerEncodeRequest {
    const uint8_t* samples = nullptr; // width x channels bytes a line
    int width = 0;
    int height = 0;
    int channels = 1; // 1 grey, 3 luma/chroma
    int levels = 7;
    bool stripMode = false;
    int64_t budget = 0; // bytes the whole stream may use
    int qualityFloor = 42;
    int resolution = 0;        // written to the stream's DP chunk
    uint8_t* buffer = nullptr; // working and output buffer (property 7 bytes)
    size_t capacity = 0;
};

// 0, -100 for a coder failure, or the allocator's code.
int waveletEncodeLayer(const Allocator& allocator, const LayerEncodeRequest& request,
                       ByteWriter& out);

struct LayerDecodeResult {
    int levels = -1;
    int quality = -1;
};

// Decodes `stream` into `out` (width x channels bytes a line, channels 3 for a
// colour page, 1 for a grey one). 0, -13 for bad data or a size that does not
// match the directory, -26 when the abort poll stopped it, or the allocator's
// code.
int waveletDecodeLayer(const Allocator& allocator, const uint8_t* stream, size_t count, int width,
                       int height, int channels, int resolutionX, int resolutionY,
                       const AbortPoll& abort, Block& out, LayerDecodeResult& result);

} // namespace pvc
