// IPV_Decompress_Merge: the decoded layers scaled and turned to one output
// geometry, composed pixel by pixel (foreground where the mask is black,
// background where it is white, the scaled mask blending in between) and
// handed over in the output colour type.
#include "codec/Result.h"
#include "codec/decompress/Decoder.h"
#include "codec/resample/Resampler.h"

#include <algorithm>
#include <cstring>

namespace pvc {

namespace {

// A composite brighter than about 126 is white: 32152 = 255 x 126.09.
constexpr int kBlendThreshold = 32152;
// Used where one plane alone decides the bit, the mask or the background. The comparison is
// strict, so 150 itself stays black.
constexpr int kPlainThreshold = 150;
// Width of one blend table row: the index d + 255 runs from 0 to 510, one row for each mask value.
constexpr int kBlendSpan = 511; // d = -255 .. 255

} // namespace

// Checks the request, decodes the layers that take part, sets up one resampler per layer and lets
// deliverLines pull the composed lines. The rectangle is in output coordinates, after scaling and
// turning. Return value and status go together: kOk with a status other than kStatusDone means
// that input ran short and the call can be repeated. The flags stay 0 unless the whole merge
// succeeds.
int Decoder::merge(bool useMask, bool useFore, bool useBack, int32_t num, int32_t den,
                   IPV_Rect* rect, int& status, int32_t& flags) {
    status = kStatusError;
    flags = 0;
    // Has to come first: the page record, the orientation and the properties used below are filled
    // in when the header is parsed.
    int rc = headerEnsure(status);
    if (status != kStatusDone) {
        return rc;
    }
    status = kStatusError;
    if (rect == nullptr) {
        return kErrCoder;
    }
    if (num <= 0 || den <= 0) {
        return kErrBadData;
    }
    const int64_t pageW = page.mask.width;
    const int64_t pageH = page.mask.height;
    // States 0 and 2 are quarter turns, so width and height change places: a 1700 x 2200 page at
    // 1/2 scales to 850 x 1100 and is delivered as 1100 x 850.
    const bool quarter = orientation == 0 || orientation == 2;
    int64_t outW = pageW * num / den;
    int64_t outH = pageH * num / den;
    if (quarter) {
        std::swap(outW, outH);
    }
    if (outW > INT32_MAX || outH > INT32_MAX) {
        return kErrBadData;
    }
    // An all-zero rectangle asks for the full output. It is filled in place, so the caller also
    // learns the size.
    if (rect->top == 0 && rect->left == 0 && rect->right == 0 && rect->bottom == 0) {
        rect->right = static_cast<int32_t>(outW);
        rect->bottom = static_cast<int32_t>(outH);
    }
    // Right and bottom are exclusive, so they may equal the output size.
    if (rect->left < 0 || rect->left > rect->right || rect->right > outW || rect->top < 0 ||
        rect->top > rect->bottom || rect->bottom > outH) {
        return kErrBadData;
    }
    const bool m = useMask && page.mask.bytes > 0;
    const bool f = useFore && page.fore.bytes > 0;
    const bool b = useBack && page.back.bytes > 0;
    // The foreground shows only where a mask admits it, so it is refused without one. The
    // background can stand alone. A layer that was asked for but has no bytes counts as not asked
    // for.
    if ((!m && !f && !b) || (f && !m)) {
        return kErrBadData;
    }
    // Bring in and decode what takes part.
    const std::pair<bool, LayerId> wanted[3] = {{m, kLayerMask}, {f, kLayerFore}, {b, kLayerBack}};
    for (const auto& [use, id] : wanted) {
        if (!use) {
            continue;
        }
        // This may pull more input. When that runs short the return code is 0 and the status says
        // so; a mask already decoded is kept for the repeated call.
        rc = layerComplete(id, status);
        if (rc != 0 || status != kStatusDone) {
            return rc;
        }
        // layerComplete left kStatusDone here; the early returns below must report an error again.
        status = kStatusError;
        if (id == kLayerMask) {
            rc = maskRead();
        } else {
            rc = readColourLayer(id);
        }
        if (rc != 0) {
            return rc;
        }
        if (abort.stop()) {
            return kErrAborted;
        }
    }
    const int type = props[IPV_Prop_ColourType];
    const int width = rect->right - rect->left;
    const int lines = rect->bottom - rect->top;
    // One byte a pixel up to IPV_Colour_Grey, three above it. A width of 10 gives 2 line bytes for
    // bitonal, 10 for grey and 30 for colour.
    const int pixelBytes = type <= IPV_Colour_Grey ? 1 : 3;
    const int lineBytes = type == IPV_Colour_Bitonal ? (width + 7) / 8 : width * pixelBytes;
    // deliverLines writes a line before it looks at the room for the next, so the buffer must hold
    // at least one full stride.
    if (props[IPV_Prop_BufferSize] < props[IPV_Prop_LineStride] || props[IPV_Prop_BufferSize] < 1) {
        return kErrBufferTooSmall;
    }
    if (props[IPV_Prop_LineStride] < lineBytes) {
        return kErrStrideTooSmall;
    }

    ResampleRect area{rect->top, rect->left, rect->right, rect->bottom};
    // Bitonal output is composed from grey planes and thresholded at the end, so the colour layers
    // are resampled as grey.
    const int32_t layerKind = type == IPV_Colour_Bitonal ? IPV_Colour_Grey : type;
    Resampler rm;
    Resampler rf;
    Resampler rb;
    // The layer's reduction is multiplied back into the scale: a layer at factor 3 in a 1/2 merge
    // is scaled by 3/2. The product is formed in 64 bits because it may not fit the 32-bit
    // numerator.
    auto setup = [&](Resampler& r, const DecodedLayer& layer, int32_t kind, int64_t factor) {
        const int64_t n = static_cast<int64_t>(num) * factor;
        if (n > INT32_MAX) {
            return false;
        }
        return Resampler_Setup(&r, layer.data.data(), layer.width, layer.height, orientation, kind,
                               static_cast<int32_t>(n), den, &area, this) == 0;
    };
    // A layer is ceil(w / f) x ceil(h / f); either side alone can give a
    // smaller factor than the other (a page 4 wide at factor 3 has a layer 2
    // wide), and a layer scaled by that would not cover the page. The larger
    // of the two covers both sides and never exceeds the factor written.
    auto factorOf = [pageW, pageH](const DecodedLayer& layer) -> int64_t {
        return std::max((pageW + layer.width - 1) / layer.width,
                        (pageH + layer.height - 1) / layer.height);
    };
    if ((m && !setup(rm, mask, kResampleBitonal, 1)) ||
        (f && !setup(rf, fore, layerKind, factorOf(fore))) ||
        (b && !setup(rb, back, layerKind, factorOf(back)))) {
        return kErrBadData;
    }
    const int64_t sizes[3] = {m ? Resampler_MemorySize(&rm) : 0, f ? Resampler_MemorySize(&rf) : 0,
                              b ? Resampler_MemorySize(&rb) : 0};
    Block work(&allocator);
    // The extra 48 bytes are three times 16, enough for the up to 15 bytes that each placement may
    // skip to reach alignment.
    rc = work.allocate(static_cast<size_t>(sizes[0] + sizes[1] + sizes[2]) + 48);
    if (rc != 0) {
        return rc;
    }
    uint8_t* at = work.data();
    auto place = [&at](Resampler& r, int64_t size) {
        // Moves up to the next multiple of 16: an address ending in 5 skips 11 bytes, an aligned
        // one skips none.
        at += (16 - (reinterpret_cast<uintptr_t>(at) & 15u)) & 15u;
        Resampler_Layout(&r, at);
        at += size;
    };
    if (m)
        place(rm, sizes[0]);
    if (f)
        place(rf, sizes[1]);
    if (b)
        place(rb, sizes[2]);

    // Built on the first merge that has a colour layer and kept in the decoder for later ones.
    if ((f || b) && blend.empty()) {
        rc = blend.allocate(sizeof(int16_t) * 256 * kBlendSpan);
        if (rc != 0) {
            return rc;
        }
        int16_t* t = blend.as<int16_t>();
        for (int k = 0; k < 256; ++k) {
            for (int d = -255; d <= 255; ++d) {
                // The share of the foreground-background difference d that remains at mask value
                // k. k = 0 keeps all of d, k = 255 none; k = 51 and d = 100 give 100 * 204 / 255 =
                // 80.
                t[k * kBlendSpan + d + 255] = static_cast<int16_t>(d * (255 - k) / 255);
            }
        }
    }
    // May be null for a mask-only merge. The two compositors that read the table both need the
    // foreground, which guarantees it was built.
    const int16_t* table = blend.empty() ? nullptr : blend.as<int16_t>();
    auto tableAt = [table](int k, int d) { return table[k * kBlendSpan + d + 255]; };

    // The compositor is chosen once per merge; each runs a tight loop a line.
    enum class Layers { MaskForeBack, MaskBack, MaskFore, MaskOnly, BackOnly };
    // A foreground without a mask was refused above, so the last case can only be the background
    // alone.
    const Layers layers = m && f && b ? Layers::MaskForeBack
                          : m && b    ? Layers::MaskBack
                          : m && f    ? Layers::MaskFore
                          : m         ? Layers::MaskOnly
                                      : Layers::BackOnly;
    // j counts from the top of the rectangle, not of the page. A layer that takes no part has a
    // null line, which the chosen case does not touch.
    rc = deliverLines(lines, lineBytes, [&](int j, uint8_t* out) {
        const uint8_t* ml = m ? Resampler_Line(&rm, j) : nullptr;
        const uint8_t* fl = f ? Resampler_Line(&rf, j) : nullptr;
        const uint8_t* bl = b ? Resampler_Line(&rb, j) : nullptr;
        // The line arrives zeroed from deliverLines, so only white pixels need their bit set.
        if (type == IPV_Colour_Bitonal) {
            for (int x = 0; x < width; ++x) {
                bool white = false;
                switch (layers) {
                case Layers::MaskForeBack:
                    // The sum is left undivided, on a scale of 255 x 255. Black ink on white paper
                    // with mask 127 gives 127 * 255 = 32385, white; mask 126 gives 32130, black.
                    white = (255 - ml[x]) * fl[x] + ml[x] * bl[x] > kBlendThreshold;
                    break;
                case Layers::MaskBack:
                    // A missing foreground counts as black, so its term drops out.
                    white = ml[x] * bl[x] > kBlendThreshold;
                    break;
                case Layers::MaskFore:
                    // A missing background counts as white, hence the fixed 255.
                    white = (255 - ml[x]) * fl[x] + 255 * ml[x] > kBlendThreshold;
                    break;
                case Layers::MaskOnly:
                    white = ml[x] > kPlainThreshold;
                    break;
                case Layers::BackOnly:
                    white = bl[x] > kPlainThreshold;
                    break;
                }
                if (white) {
                    // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1.
                    out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                }
            }
            return;
        }
        const int c = pixelBytes;
        switch (layers) {
        case Layers::MaskForeBack:
            for (int x = 0; x < width; ++x) {
                const int mv = ml[x];
                const int at = x * c;
                // Paper and solid ink are most of a page: no blending there.
                if (mv == 255 || (mv == 0 && c == 3)) {
                    // A grey pixel with mask 0 goes through the formula below instead, which
                    // yields fl[k] exactly.
                    const uint8_t* src = mv == 255 ? bl : fl;
                    for (int k = at; k < at + c; ++k) {
                        out[k] = src[k];
                    }
                    continue;
                }
                for (int k = at; k < at + c; ++k) {
                    // Grey divides the weighted sum, colour adds a table step to the background.
                    // Mask 51 with 200 over 100 gives 180 both ways, but rounding can differ by
                    // one: mask 100 with 0 over 10 gives 3 in grey and 4 in colour. The step never
                    // exceeds the difference, so the result stays within 0 to 255.
                    out[k] = static_cast<uint8_t>(c == 1 ? ((255 - mv) * fl[k] + mv * bl[k]) / 255
                                                         : bl[k] + tableAt(mv, fl[k] - bl[k]));
                }
            }
            break;
        case Layers::MaskBack:
            for (int x = 0; x < width; ++x) {
                const int mv = ml[x];
                for (int k = x * c; k < x * c + c; ++k) {
                    out[k] = static_cast<uint8_t>(mv == 255 ? bl[k] : mv * bl[k] / 255);
                }
            }
            break;
        case Layers::MaskFore:
            for (int x = 0; x < width; ++x) {
                const int mv = ml[x];
                for (int k = x * c; k < x * c + c; ++k) {
                    // The same blend with a background of constant 255, so a mask of 255 gives
                    // pure white.
                    out[k] = static_cast<uint8_t>(
                        c == 1 ? ((255 - mv) * fl[k] + 255 * mv) / 255
                               : (mv == 255 ? 255 : 255 + tableAt(mv, fl[k] - 255)));
                }
            }
            break;
        case Layers::MaskOnly:
            for (int x = 0; x < width; ++x) {
                // The scaled mask value goes into each channel, so softened edges come out as
                // neutral greys.
                std::memset(out + x * c, ml[x], static_cast<size_t>(c));
            }
            break;
        case Layers::BackOnly:
            // The resampler already produced the output colour type, so the line is copied as it
            // is.
            std::memcpy(out, bl, static_cast<size_t>(width) * c);
            break;
        }
    });
    if (rc != 0) {
        return rc;
    }
    // Names the layers that were composed, which can be fewer than the page holds.
    flags = (m ? IPV_Layer_Mask : 0) | (f ? IPV_Layer_Foreground : 0) |
            (b ? IPV_Layer_Background : 0) | (pageComplete ? IPV_Layer_PageComplete : 0);
    status = kStatusDone;
    return kOk;
}

} // namespace pvc
