// Handing composed or thumbnail lines to the caller through the output
// callback, in buffers of property 7 bytes; and IPV_Decompress_Thumbnail.
#include "codec/Result.h"
#include "codec/decompress/Decoder.h"

#include <cstring>

namespace pvc {

// Packs whole strides into the buffer and calls the output when the next one would not fit. With a
// capacity of 1000 and a stride of 300, three lines go out as 900 bytes, and the rest follow in a
// last, shorter hand-over. Callers must have checked that the capacity holds a stride and the
// stride a line. makeLine can rely on a zeroed line, which the bitonal writers need because they
// only set bits.
int Decoder::deliverLines(int lines, int lineBytes,
                          const std::function<void(int, uint8_t*)>& makeLine) {
    const int32_t capacity = props[IPV_Prop_BufferSize];
    const int32_t stride = props[IPV_Prop_LineStride];
    int rc = outputBuffer.allocate(static_cast<size_t>(capacity));
    if (rc != 0) {
        return rc;
    }
    // The buffer is all zero between hand-overs. Only the lines' own bytes
    // are ever written, so only they are cleared again: a stride far wider
    // than the lines costs nothing per line.
    int64_t fill = 0;
    // Without an output callback the lines are dropped, but the buffer is still cleared for the
    // next batch.
    auto handOver = [&] {
        if (fill > 0 && output != nullptr) {
            output(outputBuffer.data(), static_cast<int32_t>(fill), outputUser);
        }
        for (int64_t at = 0; at < fill; at += stride) {
            std::memset(outputBuffer.data() + at, 0, static_cast<size_t>(lineBytes));
        }
        fill = 0;
    };
    for (int j = 0; j < lines; ++j) {
        if (fill + stride > capacity) {
            handOver();
        }
        makeLine(j, outputBuffer.data() + fill);
        fill += stride;
        // Polled after the line is finished, so an abort still hands over the lines made so far,
        // this one included.
        if (abort.fn != nullptr && abort.stop()) {
            handOver();
            return kErrAborted;
        }
    }
    handOver();
    return kOk;
}

// Delivers the thumbnail at its stored size, turned but not scaled, by way of the same line
// delivery as merge.
int Decoder::thumbnail(int& status) {
    status = kStatusError;
    int rc = headerEnsure(status);
    if (status != kStatusDone) {
        return rc;
    }
    status = kStatusError;
    if (props[IPV_Prop_ThumbnailCompression] == 0) {
        return kErrNoThumbnail;
    }
    rc = layerComplete(kLayerThumb, status);
    if (rc != 0 || status != kStatusDone) {
        return rc;
    }
    status = kStatusError;
    rc = readColourLayer(kLayerThumb);
    if (rc != 0) {
        return rc;
    }
    status = kStatusDone;
    const int w = thumb.width;
    const int h = thumb.height;
    const bool quarter = orientation == 0 || orientation == 2;
    const int outW = quarter ? h : w;
    const int outH = quarter ? w : h;
    const int type = props[IPV_Prop_ColourType];
    const int pixelBytes = type <= IPV_Colour_Grey ? 1 : 3;
    const int lineBytes = type == IPV_Colour_Bitonal ? (outW + 7) / 8 : outW * pixelBytes;
    if (props[IPV_Prop_BufferSize] < props[IPV_Prop_LineStride] || props[IPV_Prop_BufferSize] < 1) {
        return kErrBufferTooSmall;
    }
    if (props[IPV_Prop_LineStride] < lineBytes) {
        return kErrStrideTooSmall;
    }
    const uint8_t* src = thumb.data.data();
    // Maps output line j and column i back to the stored pixel. In state 0 with a thumbnail 3 wide
    // and 2 high, output pixel (0, 0) reads x = 0, y = 1: the bottom left corner moves to the top
    // left, a clockwise quarter turn.
    auto pixelAt = [&](int j, int i) -> const uint8_t* {
        int x = i;
        int y = j;
        switch (orientation) {
        case 0:
            x = j;
            y = h - 1 - i;
            break;
        case 1:
            x = w - 1 - i;
            y = h - 1 - j;
            break;
        case 2:
            x = w - 1 - j;
            y = i;
            break;
        default:
            break;
        }
        return src + (static_cast<size_t>(y) * w + x) * pixelBytes;
    };
    // deliverLines polls the abort member, so it is emptied for the delivery and put back whatever
    // the result.
    AbortPoll saved = abort;
    abort = AbortPoll{};
    rc = deliverLines(outH, lineBytes, [&](int j, uint8_t* line) {
        for (int i = 0; i < outW; ++i) {
            const uint8_t* p = pixelAt(j, i);
            if (type == IPV_Colour_Bitonal) {
                if (p[0] > 150) {
                    line[i >> 3] |= static_cast<uint8_t>(0x80 >> (i & 7));
                }
            } else {
                std::memcpy(line + i * pixelBytes, p, static_cast<size_t>(pixelBytes));
            }
        }
    });
    abort = saved;
    return rc;
}

} // namespace pvc
