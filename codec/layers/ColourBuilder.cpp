/*
 * Reduces a page to a small colour layer with one cell for each square block of pixels, averaging
 * the pixels whose class is selected. Call setup() first, then memorySize(), hand layout() a block
 * of at least that size, and feed line() in ascending order from 0. Each finished block row
 * becomes means and weights; after the last row, smooth() blends them and fills weak cells from
 * their neighbours. In whole-page mode the means go straight into the layer and smoothing is
 * skipped. When disabled, the public steps after setup() do nothing or return 0.
 */
#include "codec/layers/ColourBuilder.h"

#include <algorithm>
#include <cstring>

namespace pvc {

void ColourBuilder::setup(const ColourBuilderParams& params) {
    params_ = params;
    if (!params.enabled || params.factor < 1) {
        params_.enabled = false;
        width_ = height_ = 0;
        return;
    }
    // A factor beyond the page's larger side gives the same one-block layer;
    // keeping it there bounds the flush lines.
    params_.factor = std::min(params.factor, std::max(params.pageWidth, params.pageHeight));
    // Dimensions round up so that a partial block at the edge gets its own cell: width 100 with
    // factor 8 gives 13. The 64-bit type keeps the sum from overflowing.
    const int64_t f = params_.factor;
    width_ = static_cast<int>((params.pageWidth + f - 1) / f);
    height_ = static_cast<int>((params.pageHeight + f - 1) / f);
    rowsInBlock_ = 0;
}

int ColourBuilder::latency() const {
    if (!params_.enabled) {
        return 0;
    }
    if (params_.wholePage) {
        return params_.factor - 1;
    }
    // Factor 4 gives 23 for foreground and 15 otherwise. The product is formed in 64 bits and
    // capped so that it fits an int.
    const int64_t f = params_.factor;
    return static_cast<int>(
        std::min<int64_t>(INT32_MAX / 2, params_.foreground ? 6 * f - 1 : 4 * f - 1));
}

size_t ColourBuilder::memorySize() const {
    if (!params_.enabled) {
        return 0;
    }
    const size_t cells = static_cast<size_t>(width_) * height_;
    const size_t c = static_cast<size_t>(params_.channels);
    // A carver without a block only counts. These takes must match those in layout() in type, size
    // and order, or the arrays would run past the block.
    Carver carver;
    carver.take<uint8_t>(cells * c);
    carver.take<uint8_t>(cells * c);
    carver.take<uint8_t>(cells);
    carver.take<uint8_t>(cells * c);
    carver.take<uint8_t>(cells);
    carver.take<int64_t>(static_cast<size_t>(width_) * c);
    carver.take<int32_t>(static_cast<size_t>(width_));
    carver.take<uint8_t>(static_cast<size_t>(width_));
    return carver.used();
}

void ColourBuilder::layout(uint8_t* block) {
    if (!params_.enabled) {
        return;
    }
    const size_t cells = static_cast<size_t>(width_) * height_;
    const size_t c = static_cast<size_t>(params_.channels);
    Carver carver(block);
    layer_ = carver.take<uint8_t>(cells * c);
    means_ = carver.take<uint8_t>(cells * c);
    weights_ = carver.take<uint8_t>(cells);
    pass_ = carver.take<uint8_t>(cells * c);
    flags_ = carver.take<uint8_t>(cells);
    sums_ = carver.take<int64_t>(static_cast<size_t>(width_) * c);
    counts_ = carver.take<int32_t>(static_cast<size_t>(width_));
    certain_ = carver.take<uint8_t>(static_cast<size_t>(width_));
}

// Foreground accepts classes 0x80 to 0xBF. Otherwise bit 0x20 must be set and 0x40 clear, which
// also admits 0xA0 to 0xBF, so one pixel can count for both kinds of layer.
bool ColourBuilder::selected(uint8_t cls) const {
    if (params_.wholePage) {
        return true;
    }
    if (params_.foreground) {
        return cls >= 0x80 && cls <= 0xBF;
    }
    return (cls & 0x60) == 0x20;
}

void ColourBuilder::line(int n, const uint8_t* analysis, const uint8_t* classes) {
    if (!params_.enabled) {
        return;
    }
    const int f = params_.factor;
    const int c = params_.channels;
    if (n < params_.pageHeight) {
        // The accumulators hold a single block row and are reused, so they are cleared at its
        // first line.
        if (n % f == 0) {
            std::memset(sums_, 0, sizeof(int64_t) * static_cast<size_t>(width_) * c);
            std::memset(counts_, 0, sizeof(int32_t) * static_cast<size_t>(width_));
            std::memset(certain_, 0, static_cast<size_t>(width_));
        }
        for (int x = 0; x < params_.pageWidth; ++x) {
            // Without classes every pixel has class 0, which only whole-page mode selects.
            const uint8_t cls = classes != nullptr ? classes[x] : 0;
            if (!selected(cls)) {
                continue;
            }
            const int bx = x / f;
            for (int k = 0; k < c; ++k) {
                sums_[bx * c + k] += analysis[x * c + k];
            }
            counts_[bx] += 1;
            // One selected pixel with bit 0x10 is enough to give its whole block full weight
            // later.
            if (!params_.foreground && (cls & 0x10) != 0) {
                certain_[bx] = 1;
            }
        }
    }
    // A block row is complete at its last line, also for the flush lines
    // beyond the page that end a last, partial block row.
    if (n % f == f - 1 && n / f < height_) {
        finishBlockRow(n / f);
        // Smoothing looks at rows above and below, so it has to wait for the last one.
        if (n / f == height_ - 1 && !params_.wholePage) {
            smooth();
        }
    }
}

void ColourBuilder::finishBlockRow(int r) {
    const int f = params_.factor;
    const int c = params_.channels;
    uint8_t* mean = (params_.wholePage ? layer_ : means_) + static_cast<size_t>(r) * width_ * c;
    uint8_t* weight = weights_ + static_cast<size_t>(r) * width_;
    // Computed in 64 bits because the fourth power exceeds an int from factor 216 on.
    const int64_t f4 = static_cast<int64_t>(f) * f * f * f;
    for (int x = 0; x < width_; ++x) {
        const int64_t n = counts_[x];
        for (int k = 0; k < c; ++k) {
            // An empty block gets the neutral 128. For a non-foreground layer the first channel of
            // a filled block is inverted, so a mean of 200 is stored as 55.
            int v = n > 0 ? static_cast<int>(sums_[x * c + k] / n) : 128;
            if (k == 0 && !params_.foreground && n > 0) {
                v = 255 - v;
            }
            mean[x * c + k] = static_cast<uint8_t>(v);
        }
        if (params_.wholePage) {
            continue;
        }
        // The weight is the squared share of selected pixels: 8 of 16 at factor 4 give 64 * 255 /
        // 256 = 63. Sparse blocks can round down to 0 and then count as empty.
        weight[x] = static_cast<uint8_t>(n > 0 ? n * n * 255 / f4 : 0);
        if (!params_.foreground && certain_[x] != 0) {
            weight[x] = 255;
        }
    }
}

void ColourBuilder::smooth() {
    const int c = params_.channels;
    const int w = width_;
    const int h = height_;
    const bool fg = params_.foreground;
    auto at = [w, c](int y, int x) { return (static_cast<size_t>(y) * w + x) * c; };

    // Pass 1: 3 x 3 weighted means.
    std::memcpy(pass_, means_, static_cast<size_t>(w) * h * c);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t cell = static_cast<size_t>(y) * w + x;
            // Full-weight cells outside the foreground stay unsmoothed; flag 255 also protects
            // them from pass 2.
            if (!fg && weights_[cell] == 255) {
                flags_[cell] = 255;
                continue;
            }
            int64_t s = 0;
            // Three accumulators limit the channel count to 3.
            int64_t acc[3] = {0, 0, 0};
            for (int yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy) {
                for (int xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx) {
                    const int64_t wt = weights_[static_cast<size_t>(yy) * w + xx];
                    s += wt;
                    for (int k = 0; k < c; ++k) {
                        acc[k] += wt * means_[at(yy, xx) + k];
                    }
                }
            }
            // Means 100 and 200 with weights 255 and 51 give 35700 / 306 = 116. The window
            // includes the cell itself, so a zero sum means its own weight is 0 too.
            if (s > 0) {
                for (int k = 0; k < c; ++k) {
                    pass_[at(y, x) + k] = static_cast<uint8_t>(acc[k] / s);
                }
                flags_[cell] = 128;
            } else {
                flags_[cell] = fg ? 0 : weights_[cell];
            }
        }
    }
    // A foreground cell with any weight of its own keeps its pass 1 average; pass 2 recomputes the
    // rest.
    if (fg) {
        for (size_t cell = 0; cell < static_cast<size_t>(w) * h; ++cell) {
            if (weights_[cell] > 0) {
                flags_[cell] = 255;
            }
        }
    }

    // Pass 2: 5 x 5 fill, in place, row by row, left to right.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t cell = static_cast<size_t>(y) * w + x;
            if (flags_[cell] == 255) {
                continue;
            }
            int64_t k = 0;
            int64_t total[3] = {0, 0, 0};
            for (int yy = std::max(0, y - 2); yy <= std::min(h - 1, y + 2); ++yy) {
                for (int xx = std::max(0, x - 2); xx <= std::min(w - 1, x + 2); ++xx) {
                    // A cell filled earlier in this pass already has a non-zero flag and counts
                    // here, so values spread right and down. Another scan order would change the
                    // result.
                    if (flags_[static_cast<size_t>(yy) * w + xx] != 0) {
                        ++k;
                        for (int ch = 0; ch < c; ++ch) {
                            total[ch] += pass_[at(yy, xx) + ch];
                        }
                    }
                }
            }
            if (fg) {
                // This is a rounded mean in which each usable cell counts twice and a neutral 128
                // once. Two cells totalling 300 give (5 + 4 * 364) / 10 = 146; with none the
                // result is 128.
                const int64_t g = 1 + 2 * k;
                for (int ch = 0; ch < c; ++ch) {
                    const int64_t hval = 64 + total[ch];
                    pass_[at(y, x) + ch] =
                        static_cast<uint8_t>(std::min<int64_t>(255, (g + 4 * hval) / (2 * g)));
                }
                flags_[cell] = 128;
            } else if (k > 0) {
                for (int ch = 0; ch < c; ++ch) {
                    pass_[at(y, x) + ch] = static_cast<uint8_t>((total[ch] + k / 2) / k);
                }
                flags_[cell] = 128;
            }
        }
    }
    std::memcpy(layer_, pass_, static_cast<size_t>(w) * h * c);
}

} // namespace pvc
