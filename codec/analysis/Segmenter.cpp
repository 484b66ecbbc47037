/*
 * Labels each pixel as light or dark, with or without local contrast, against a threshold surface
 * that follows the page. pushLine reduces pairs of lines to half-size means; classLine then pulls
 * contrast, smoothing and two filling steps on demand, and a resampler enlarges the result. Each
 * stage counts its finished rows and resumes there, so rows are computed once and in order. Lines
 * must be pushed well ahead of being classified, after setup and layout. When the adaptive mode is
 * off, a line is labelled directly.
 */
#include "codec/analysis/Segmenter.h"

#include <algorithm>
#include <cstring>

namespace pvc {

// A higher b demands sharper edges and a more even interior: 50 gives 100, 160, 130 and 250, while
// 100 gives 200, 320, 260 and 126. The + 1 keeps b = 0 from dividing by zero.
EdgeLimits edgeLimitsFor(int b) {
    EdgeLimits e;
    e.edgeMin = b * 100 / 50;
    e.strongEdge = b * 160 / 50;
    e.meanEdgeMin = b * 130 / 50;
    e.varianceLimit = 12750 / (b + 1);
    return e;
}

void Segmenter::setup(const SegmentParams& params) {
    params_ = params;
    contrastThreshold_ = params.sensitivity * 20 / 50 + 30;
    w2_ = (params.width + 1) / 2;
    h2_ = (params.height + 1) / 2;
    meansDone_ = contrastDone_ = smoothDone_ = fillDone_ = finalDone_ = 0;
    enlargeReady_ = false;
    if (latency() > 0) {
        const ResampleRect all{0, 0, params.width, params.height};
        // The resampler holds this object's address for its callback, so the object must not move
        // after setup. If the call fails, classLine falls back to a flat surface of 128.
        enlargeReady_ =
            Resampler_Setup(&enlarge_, nullptr, w2_, h2_, kOrientationStored, kResampleGrey, 2, 1,
                            &all, this, &Segmenter::fetchSurfaceLine) == 0;
    }
}

size_t Segmenter::memorySize() const {
    if (latency() == 0) {
        return 0;
    }
    Carver c;
    c.take<uint8_t>(static_cast<size_t>(params_.width));
    for (int i = 0; i < 4; ++i) {
        c.take<uint8_t>(static_cast<size_t>(kRing) * w2_);
    }
    c.take<int32_t>(static_cast<size_t>(w2_));
    c.take<int32_t>(static_cast<size_t>(w2_));
    c.take<int16_t>(static_cast<size_t>(w2_) * 2);
    c.take<int16_t>(static_cast<size_t>(w2_) * 2);
    c.takeBlock(static_cast<size_t>(Resampler_MemorySize(&enlarge_)));
    return c.used();
}

void Segmenter::layout(uint8_t* block) {
    if (latency() == 0) {
        return;
    }
    Carver c(block);
    previousGrey_ = c.take<uint8_t>(static_cast<size_t>(params_.width));
    means_ = c.take<uint8_t>(static_cast<size_t>(kRing) * w2_);
    contrast_ = c.take<uint8_t>(static_cast<size_t>(kRing) * w2_);
    smooth_ = c.take<uint8_t>(static_cast<size_t>(kRing) * w2_);
    fill_ = c.take<uint8_t>(static_cast<size_t>(kRing) * w2_);
    colSum_ = c.take<int32_t>(static_cast<size_t>(w2_));
    colCount_ = c.take<int32_t>(static_cast<size_t>(w2_));
    upper_ = c.take<int16_t>(static_cast<size_t>(w2_) * 2);
    lower_ = c.take<int16_t>(static_cast<size_t>(w2_) * 2);
    Resampler_Layout(&enlarge_, c.takeBlock(static_cast<size_t>(Resampler_MemorySize(&enlarge_))));
}

void Segmenter::pushLine(int i, const uint8_t* line, int bpp) {
    if (latency() == 0) {
        return;
    }
    if (i % 2 == 0 && i + 1 < params_.height) {
        for (int x = 0; x < params_.width; ++x) {
            previousGrey_[x] = line[static_cast<size_t>(x) * bpp];
        }
        return;
    }
    if (i % 2 == 0) {
        // The last line of an odd-height page counts alone.
        computeMeans(i / 2, nullptr, line, bpp);
    } else {
        computeMeans(i / 2, previousGrey_, line, bpp);
    }
}

void Segmenter::computeMeans(int r, const uint8_t* upperGrey, const uint8_t* line, int bpp) {
    uint8_t* out = row(means_, r);
    const int lines = upperGrey != nullptr ? 2 : 1;
    // Divides by the pixels really present, one, two or four: with a width of 5 the last cell
    // covers column 4 alone.
    for (int c = 0; c < w2_; ++c) {
        int sum = 0;
        int cols = 0;
        for (int x = 2 * c; x < std::min(2 * c + 2, params_.width); ++x) {
            sum += line[static_cast<size_t>(x) * bpp];
            if (upperGrey != nullptr) {
                sum += upperGrey[x];
            }
            ++cols;
        }
        out[c] = static_cast<uint8_t>(sum / (lines * cols));
    }
    meansDone_ = r + 1;
}

// Row y needs the means of rows y - 1 to y + 1, which must have been pushed already. A cell stores
// the midpoint of its local extremes if their difference exceeds the threshold, else 0 for no
// contrast: with threshold 50, extremes 40 and 180 give 110, while 100 and 150 give 0.
void Segmenter::ensureContrast(int r) {
    r = std::min(r, h2_ - 1);
    while (contrastDone_ <= r) {
        const int y = contrastDone_;
        uint8_t* out = row(contrast_, y);
        const int top = std::max(0, y - 1);
        const int bottom = std::min(h2_ - 1, y + 1);
        // Vertical extremes per column, kept in the two enlarge rows.
        for (int c = 0; c < w2_; ++c) {
            int lo = 255;
            int hi = 0;
            for (int k = top; k <= bottom; ++k) {
                int v = row(means_, k)[c];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            upper_[c] = static_cast<int16_t>(lo);
            lower_[c] = static_cast<int16_t>(hi);
        }
        for (int c = 0; c < w2_; ++c) {
            int lo = upper_[c];
            int hi = lower_[c];
            if (c + 1 < w2_) {
                int left = c > 0 ? c - 1 : c;
                lo = std::min({upper_[left], upper_[c], upper_[c + 1]}) + 0;
                hi = std::max({lower_[left], lower_[c], lower_[c + 1]}) + 0;
            }
            out[c] = hi - lo > contrastThreshold_ ? static_cast<uint8_t>((lo + hi + 1) >> 1) : 0;
        }
        ++contrastDone_;
    }
}

void Segmenter::ensureSmooth(int r) {
    r = std::min(r, h2_ - 1);
    while (smoothDone_ <= r) {
        const int y = smoothDone_;
        ensureContrast(y + 1);
        uint8_t* out = row(smooth_, y);
        const uint8_t* centre = row(contrast_, y);
        for (int c = 0; c < w2_; ++c) {
            if (centre[c] == 0) {
                out[c] = 0;
                continue;
            }
            // The centre is nonzero and part of its own neighbourhood, so n is at least 1. Zeros
            // are left out because they mean no value, not black.
            int sum = 0;
            int n = 0;
            for (int k = std::max(0, y - 1); k <= std::min(h2_ - 1, y + 1); ++k) {
                const uint8_t* t = row(contrast_, k);
                for (int j = std::max(0, c - 1); j <= std::min(w2_ - 1, c + 1); ++j) {
                    if (t[j] != 0) {
                        sum += t[j];
                        ++n;
                    }
                }
            }
            out[c] = static_cast<uint8_t>(sum / n);
        }
        ++smoothDone_;
    }
}

// Grows the known cells outwards by one: a zero cell takes the mean of its nonzero neighbours.
// Reading smooth_ and writing fill_ keeps a new value from spreading further in the same pass.
void Segmenter::ensureFill(int r) {
    r = std::min(r, h2_ - 1);
    while (fillDone_ <= r) {
        const int y = fillDone_;
        ensureSmooth(y + 1);
        uint8_t* out = row(fill_, y);
        const uint8_t* centre = row(smooth_, y);
        for (int c = 0; c < w2_; ++c) {
            if (centre[c] != 0) {
                out[c] = centre[c];
                continue;
            }
            int sum = 0;
            int n = 0;
            for (int k = std::max(0, y - 1); k <= std::min(h2_ - 1, y + 1); ++k) {
                const uint8_t* s = row(smooth_, k);
                for (int j = std::max(0, c - 1); j <= std::min(w2_ - 1, c + 1); ++j) {
                    if (s[j] != 0) {
                        sum += s[j];
                        ++n;
                    }
                }
            }
            out[c] = n > 0 ? static_cast<uint8_t>(sum / n) : 0;
        }
        ++fillDone_;
    }
}

void Segmenter::ensureFinal(int r) {
    r = std::min(r, h2_ - 1);
    while (finalDone_ <= r) {
        const int y = finalDone_;
        ensureFill(y + 3);
        uint8_t* line = row(fill_, y);
        // Seeds the first cell before the column sums are taken. From it each cell of row 0 finds
        // a value to its left, and later rows find one above, so no zero remains; a page without
        // contrast becomes 128 throughout.
        if (y == 0 && line[0] == 0) {
            line[0] = 128;
        }
        const int top = std::max(0, y - 3);
        const int bottom = std::min(h2_ - 1, y + 3);
        for (int c = 0; c < w2_; ++c) {
            int32_t sum = 0;
            int32_t n = 0;
            for (int k = top; k <= bottom; ++k) {
                int v = row(fill_, k)[c];
                if (v != 0) {
                    sum += v;
                    ++n;
                }
            }
            colSum_[c] = sum;
            colCount_[c] = n;
        }
        // Fills the remaining zeros from a neighbourhood of up to 7 by 7 cells, summed by column
        // to save work. Each new value joins its column sum at once, so cells further right build
        // on it.
        for (int c = 0; c < w2_; ++c) {
            if (line[c] != 0) {
                continue;
            }
            int32_t sum = 0;
            int32_t n = 0;
            for (int j = std::max(0, c - 3); j <= std::min(w2_ - 1, c + 3); ++j) {
                sum += colSum_[j];
                n += colCount_[j];
            }
            if (n > 0) {
                line[c] = static_cast<uint8_t>(sum / n);
                colSum_[c] += line[c];
                colCount_[c] += 1;
            }
        }
        ++finalDone_;
    }
}

// The enlarging resampler asks for surface lines as it needs them; each is
// made final first.
void Segmenter::fetchSurfaceLine(void* owner, uint8_t* destination, int32_t line, int32_t first,
                                 int32_t end) {
    auto* self = static_cast<Segmenter*>(owner);
    self->ensureFinal(line);
    std::memcpy(destination, self->row(self->fill_, line) + first,
                static_cast<size_t>(end - first));
}

void Segmenter::classLine(int n, const uint8_t* line, int bpp, uint8_t* out) {
    const int width = params_.width;
    if (params_.none) {
        std::memset(out, kSegNone, static_cast<size_t>(width));
        return;
    }
    if (!params_.adaptive) {
        for (int x = 0; x < width; ++x) {
            out[x] = line[static_cast<size_t>(x) * bpp] <= params_.threshold ? kSegDarkContrast
                                                                             : kSegLightContrast;
        }
        return;
    }
    const int r = n / 2;
    ensureFinal(std::min(r + 1, h2_ - 1));
    const uint8_t* surface = enlargeReady_ ? Resampler_Line(&enlarge_, n) : nullptr;
    const uint8_t* contrast = row(contrast_, r);
    for (int x = 0; x < width; ++x) {
        const int s = surface != nullptr ? surface[x] : 128;
        // A pixel equal to the surface is dark: against 110, grey 110 is dark and 111 is light.
        uint8_t cls = s < line[static_cast<size_t>(x) * bpp] ? kSegLight : kSegDark;
        // Uses the raw contrast row, where one cell serves two columns and two lines; the filled
        // surface is nonzero everywhere and could not tell contrast from its absence.
        if (contrast[x / 2] != 0) {
            cls = static_cast<uint8_t>(cls + 1);
        }
        out[x] = cls;
    }
}

} // namespace pvc
