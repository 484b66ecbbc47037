/*
 * Shrinks a page to a thumbnail by averaging square blocks of pixels while the page lines stream
 * past. The setup step fixes the reduction factor and the mode, the memory step measures one block
 * and the layout step carves it, and only then may lines be fed. Each line adds to per-column sums
 * that are cleared on the first line of a block row and turned into thumbnail pixels on its last,
 * so lines must come in order from 0. Flush lines after the page close a last block row that the
 * page fills only partly.
 */
#include "codec/layers/ThumbBuilder.h"

#include <algorithm>
#include <cstring>

namespace pvc {

// Grey input shifts the mode by 5: a grey page with mask and background gives 2 + 5 = 7. Without a
// mask the other two layers do not matter.
int thumbnailMode(bool colourInput, bool mask, bool background, bool foreground) {
    int mode = 0;
    if (!mask) {
        mode = 5;
    } else if (background && foreground) {
        mode = 4;
    } else if (foreground) {
        mode = 3;
    } else if (background) {
        mode = 2;
    } else {
        mode = 1;
    }
    return colourInput ? mode : mode + 5;
}

void ThumbBuilder::setup(const ThumbParams& params) {
    params_ = params;
    if (!params.enabled) {
        width_ = height_ = 0;
        factor_ = 1;
        return;
    }
    const int w = params.pageWidth;
    const int h = params.pageHeight;
    const int mw = std::max(1, params.maxWidth);
    const int mh = std::max(1, params.maxHeight);
    // The smallest whole factor at which both sides fit: 850 x 1100 into 100 x 100 needs 9 and 11,
    // so 11, and the thumbnail is 78 x 100. The sums are 64-bit so that rounding up cannot
    // overflow.
    const int64_t f = std::max<int64_t>(
        {1, (static_cast<int64_t>(w) + mw - 1) / mw, (static_cast<int64_t>(h) + mh - 1) / mh});
    factor_ = static_cast<int>(f);
    width_ = static_cast<int>((w + f - 1) / f);
    height_ = static_cast<int>((h + f - 1) / f);
    mode_ = thumbnailMode(params.colourInput, params.mask, params.background, params.foreground);
    channels_ = thumbnailIsColour(mode_) ? 3 : 1;
    rows_ = 0;
}

size_t ThumbBuilder::memorySize() const {
    if (!params_.enabled) {
        return 0;
    }
    // A carver without a block only measures; the takes must match those in layout one for one.
    Carver c;
    c.take<uint8_t>(static_cast<size_t>(width_) * height_ * channels_);
    c.take<int64_t>(static_cast<size_t>(width_) * channels_);
    c.take<int32_t>(static_cast<size_t>(width_));
    return c.used();
}

void ThumbBuilder::layout(uint8_t* block) {
    if (!params_.enabled) {
        return;
    }
    Carver c(block);
    image_ = c.take<uint8_t>(static_cast<size_t>(width_) * height_ * channels_);
    sums_ = c.take<int64_t>(static_cast<size_t>(width_) * channels_);
    counts_ = c.take<int32_t>(static_cast<size_t>(width_));
}

void ThumbBuilder::line(int n, const uint8_t* analysis, const uint8_t* classes) {
    if (!params_.enabled) {
        return;
    }
    const int f = factor_;
    const int inC = params_.colourInput ? 3 : 1;
    // Flush lines carry null pointers and go straight to the row test below.
    if (n < params_.pageHeight) {
        if (n % f == 0) {
            std::memset(sums_, 0, sizeof(int64_t) * static_cast<size_t>(width_) * channels_);
            std::memset(counts_, 0, sizeof(int32_t) * static_cast<size_t>(width_));
            rows_ = 0;
        }
        ++rows_;
        for (int x = 0; x < params_.pageWidth; ++x) {
            const uint8_t cls = classes[x];
            const uint8_t* px = analysis + static_cast<size_t>(x) * inC;
            int v[3] = {px[0], inC == 3 ? px[1] : 128, inC == 3 ? px[2] : 128};
            const bool isMask = (cls & 0x80) != 0;
            // Modes 4 and 9 average the pixels unchanged; the cases below replace or drop some
            // first.
            switch (mode_) {
            case 1:
            case 6:
                v[0] = isMask ? 0 : 255;
                break;
            case 2:
                if (isMask) {
                    v[0] = 0;
                    v[1] = 128;
                    v[2] = 128;
                }
                break;
            case 3:
                if (!isMask) {
                    v[0] = 255;
                    v[1] = 128;
                    v[2] = 128;
                }
                break;
            case 7:
                if (isMask) {
                    v[0] = 0;
                }
                break;
            case 8:
                if ((cls & 0x20) != 0) {
                    v[0] = 255;
                }
                break;
            case 5:
            case 10:
                // Skipping the pixel also skips its count, so the block's mean covers only the
                // pixels that remain.
                if (cls == 128) {
                    continue;
                }
                break;
            default:
                break;
            }
            const int bx = x / f;
            for (int k = 0; k < channels_; ++k) {
                sums_[bx * channels_ + k] += v[k];
            }
            counts_[bx] += 1;
        }
    }
    if (n % f == f - 1 && n / f < height_) {
        finishRow(n / f);
    }
}

void ThumbBuilder::finishRow(int t) {
    uint8_t* out = image_ + static_cast<size_t>(t) * width_ * channels_;
    const bool usable = mode_ == 5 || mode_ == 10;
    for (int x = 0; x < width_; ++x) {
        // The last column may be narrower than the factor: 250 pixels at factor 3 leave column 83
        // one pixel wide.
        const int cols = std::min(params_.pageWidth, x * factor_ + factor_) - x * factor_;
        const int64_t n = usable ? counts_[x] : static_cast<int64_t>(cols) * rows_;
        for (int k = 0; k < channels_; ++k) {
            uint8_t v = 128;
            // A block with no counted pixel repeats its left neighbour, or is mid-grey 128 in the
            // first column.
            if (n > 0) {
                v = static_cast<uint8_t>(sums_[x * channels_ + k] / n);
            } else if (x > 0) {
                v = out[(x - 1) * channels_ + k];
            }
            out[x * channels_ + k] = v;
        }
    }
}

} // namespace pvc
