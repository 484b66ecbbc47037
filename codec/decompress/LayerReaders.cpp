// The on-demand readers of the thumbnail, foreground and background layers
// and their conversion to the output colour type.
#include "codec/Result.h"
#include "codec/decompress/Decoder.h"
#include "codec/layers/WaveletLayer.h"

#include <algorithm>

namespace pvc {

namespace {

// The fixed-point colour sums can fall below 0 or rise above 255, and a plain cast would wrap
// them.
uint8_t clampByte(int v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

// Decodes a layer once and keeps the result until its flag is cleared. Any id other than thumbnail
// or foreground selects the background. The layer's whole stream must already be in pageBytes.
int Decoder::readColourLayer(LayerId id) {
    DecodedLayer& layer = id == kLayerThumb ? thumb : (id == kLayerFore ? fore : back);
    if (layer.decoded) {
        return kOk;
    }
    const LayerRecord& record =
        id == kLayerThumb ? page.thumb : (id == kLayerFore ? page.fore : page.back);
    if (record.bytes == 0) {
        return kErrBadData;
    }
    const int w = static_cast<int>(record.width);
    const int h = static_cast<int>(record.height);
    const int channels = record.samples == 3 ? 3 : 1;
    const int64_t pageW = page.mask.width;
    const int64_t pageH = page.mask.height;
    const int res = props[IPV_Prop_Resolution];
    LayerDecodeResult result;
    // The decoder is given the layer's own resolution, the page's scaled by their size ratio: at
    // 300 with a page 2400 wide, a layer 800 wide gets 100. The product is formed in 64 bits to
    // avoid overflow.
    int rc = waveletDecodeLayer(
        allocator, pageBytes.data() + (record.offset - pageStart), record.bytes, w, h, channels,
        static_cast<int>(w * static_cast<int64_t>(res) / pageW),
        static_cast<int>(h * static_cast<int64_t>(res) / pageH), abort, layer.data, result);
    if (rc != 0) {
        layer.data.reset();
        return rc;
    }
    // Reduction factor along the layer's longer side, rounded up because layer sizes need not
    // divide the page evenly: 2480 over 827 gives (2480 + 826) / 827 = 3.
    auto alongLonger = [&](const LayerRecord& r) {
        return static_cast<int32_t>(r.height > r.width ? (pageH + r.height - 1) / r.height
                                                       : (pageW + r.width - 1) / r.width);
    };
    if (id == kLayerThumb) {
        props[IPV_Prop_ThumbnailQuality] = result.quality;
        thumbFactor = alongLonger(record);
    } else if (id == kLayerFore) {
        props[IPV_Prop_ForegroundQuality] = result.quality;
        props[IPV_Prop_ForegroundLevels] = result.levels;
        props[IPV_Prop_ForegroundFactor] = alongLonger(record);
    } else {
        props[IPV_Prop_BackgroundQuality] = result.quality;
        props[IPV_Prop_BackgroundLevels] = result.levels;
        props[IPV_Prop_BackgroundFactor] = alongLonger(record);
    }
    rc = layerToOutput(id == kLayerBack, w, h, layer, channels);
    // Dropping the data leaves the layer undecoded, so a later call decodes it afresh. The
    // properties set above keep their new values.
    if (rc != 0) {
        layer.data.reset();
        return rc;
    }
    layer.width = w;
    layer.height = h;
    layer.decoded = true;
    return kOk;
}

// Layer_ToOutput. The background's first channel is stored inverted.
int Decoder::layerToOutput(bool invert, int width, int height, DecodedLayer& layer,
                           int sourceChannels) {
    const int out = props[IPV_Prop_ColourType];
    if (out < IPV_Colour_Bitonal || out > IPV_Colour_BGR) {
        return kErrBadData;
    }
    // Colour types up to IPV_Colour_Grey take one byte per pixel, the later ones three.
    const int outBytes = out <= IPV_Colour_Grey ? 1 : 3;
    const size_t pixels = static_cast<size_t>(width) * height;
    Block converted(&allocator);
    int rc = converted.allocate(pixels * outBytes);
    if (rc != 0) {
        return rc;
    }
    const uint8_t* src = layer.data.data();
    uint8_t* dst = converted.data();
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* s = src + i * sourceChannels;
        uint8_t* d = dst + i * outBytes;
        // Only the first channel is inverted, so a stored 200 becomes 55 while chroma passes
        // through unchanged.
        int y = invert ? 255 - s[0] : s[0];
        if (sourceChannels == 1) {
            switch (out) {
            case IPV_Colour_LumaChroma:
                d[0] = static_cast<uint8_t>(y);
                d[1] = 128;
                d[2] = 128;
                break;
            case IPV_Colour_RGB:
            case IPV_Colour_BGR:
                d[0] = d[1] = d[2] = static_cast<uint8_t>(y);
                break;
            default:
                d[0] = static_cast<uint8_t>(y);
                break;
            }
            continue;
        }
        const int cb = s[1];
        const int cr = s[2];
        switch (out) {
        case IPV_Colour_LumaChroma:
            d[0] = static_cast<uint8_t>(y);
            d[1] = static_cast<uint8_t>(cb);
            d[2] = static_cast<uint8_t>(cr);
            break;
        case IPV_Colour_RGB:
        case IPV_Colour_BGR: {
            // Fixed-point conversion in units of 1/1024. Each constant is the chroma weights times
            // 127, as in 1163 * 127 = 147701, so chroma of 127 adds nothing. With y 200 and cr 255
            // red comes to 353664 / 1024 = 345, which is clamped to 255.
            const uint8_t r = clampByte((1024 * y + 1163 * cr - 147701) / 1024);
            const uint8_t g = clampByte((1024 * y - 406 * cb - 592 * cr + 126746) / 1024);
            const uint8_t b = clampByte((1024 * y + 2090 * cb - 265430) / 1024);
            d[0] = out == IPV_Colour_RGB ? r : b;
            d[1] = g;
            d[2] = out == IPV_Colour_RGB ? b : r;
            break;
        }
        // One-byte output keeps the luma and drops the chroma; a bitonal request also gets 8-bit
        // values here, with no threshold applied.
        default:
            d[0] = static_cast<uint8_t>(y);
            break;
        }
    }
    // The move frees the source pixels that `src` points to, so it has to follow the loop.
    layer.data = std::move(converted);
    return kOk;
}

} // namespace pvc
