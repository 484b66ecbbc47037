/*
 * Decides for each pixel whether it belongs to text, by growing connected groups of equal class
 * and testing their size, contrast and edge strength. setup comes first, then memorySize and
 * layout, then line for each page line plus latency() flush steps. line stores rows in rings; once
 * the window starting at row g is filled, process traces from that row and row g - 1 goes out. The
 * work bytes carry the shared state: decision bits above, a neighbour count in the low nibble.
 * Without a window, line answers at once.
 */
#include "codec/analysis/Classifier.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pvc {

namespace {

// North, south, east, west, then the diagonals.
constexpr int kDy[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
constexpr int kDx[8] = {0, 0, 1, -1, -1, 1, 1, -1};

// Drops the low bit, which marks local contrast, so both variants of a class join one component.
// The result is even and can never equal the 255 that summary_ uses for no match.
inline uint8_t classOf(uint8_t segClass) {
    return static_cast<uint8_t>(segClass & ~1u);
}
// A listed pixel starts at 4 (kClassListed) and gains one per neighbour of another class, so 4
// means interior and more means boundary. The highest count, 12, or 13 for the start pixel, still
// fits the nibble.
inline int countOf(uint8_t work) {
    return work & 0x0F;
}

} // namespace

void Classifier::setup(const ClassifyParams& params) {
    params_ = params;
    const int p = std::max(1, params.resolution);
    if (params.mode == 203) {
        kind_ = Kind::None;
    } else if (params.mode == 202) {
        kind_ = params.layers ? Kind::Light : Kind::Plain;
    } else {
        kind_ = Kind::Full;
    }
    connectivity_ = p <= 150 ? 8 : 4;
    // Gives 3 pixels at 300 and 1 at 150; below 150 it is 0 or -1, so no component counts as a
    // speck.
    speck_ = p / 75 - 1;
    const int64_t pp = static_cast<int64_t>(p) * p;
    const int64_t window =
        std::max<int64_t>(1, std::min<int64_t>(params.height, 2 * static_cast<int64_t>(p) / 3));
    // No component can list more pixels than the window holds.
    capacity_ = static_cast<int>(
        std::clamp<int64_t>(pp / 3, 16, static_cast<int64_t>(params.width) * window + 16));
    small_ = static_cast<int>(std::min<int64_t>(pp / 3, INT32_MAX) / 30);
    if (kind_ == Kind::Light || kind_ == Kind::Full) {
        window_ = static_cast<int>(window);
        // Rows g - 1 to g + window_ - 1 are in use together, so fewer than window_ + 1 rows would
        // let a new row overwrite one still being read.
        ring_ = window_ + 3;
    } else {
        window_ = 0;
        ring_ = 0;
    }
    lowest_ = 0;
    highest_ = -1;
}

size_t Classifier::memorySize() const {
    if (ring_ == 0) {
        return 0;
    }
    // layout must repeat these takes in the same order and sizes, or its arrays would not fit the
    // block reserved from this figure.
    Carver c;
    const size_t lines = static_cast<size_t>(ring_) * params_.width;
    c.take<uint8_t>(lines);
    c.take<uint8_t>(lines);
    c.take<uint8_t>(lines);
    c.take<uint8_t>(static_cast<size_t>(params_.width));
    c.take<int32_t>(static_cast<size_t>(capacity_));
    return c.used();
}

void Classifier::layout(uint8_t* block) {
    if (ring_ == 0) {
        return;
    }
    Carver c(block);
    const size_t lines = static_cast<size_t>(ring_) * params_.width;
    work_ = c.take<uint8_t>(lines);
    seg_ = c.take<uint8_t>(lines);
    grey_ = c.take<uint8_t>(lines);
    summary_ = c.take<uint8_t>(static_cast<size_t>(params_.width));
    list_ = c.take<int32_t>(static_cast<size_t>(capacity_));
    std::memset(summary_, 255, static_cast<size_t>(params_.width));
}

bool Classifier::line(int n, const uint8_t* segLine, const uint8_t* analysis, int bpp,
                      uint8_t* out) {
    const int width = params_.width;
    if (kind_ == Kind::None) {
        std::memset(out, kClassPlainOther, static_cast<size_t>(width));
        return true;
    }
    if (kind_ == Kind::Plain) {
        for (int x = 0; x < width; ++x) {
            out[x] = segLine[x] <= 1 ? kClassPlainMask : kClassPlainOther;
        }
        return true;
    }
    if (n < params_.height) {
        std::memcpy(seg(n), segLine, static_cast<size_t>(width));
        uint8_t* g = grey(n);
        uint8_t* w = work(n);
        // Every column is traced, the first and last too: a page's ink may
        // touch its edges, and every neighbour test checks the page bounds.
        for (int x = 0; x < width; ++x) {
            g[x] = analysis[static_cast<size_t>(x) * bpp];
            w[x] = kClassFresh;
        }
    }
    const int g = n - window_ + 1;
    if (g < 0) {
        return false;
    }
    // Line g - 1 stays reachable because tracing from line g can still change its edge bits, which
    // is also why it is delivered only after process(g).
    lowest_ = g - 1;
    highest_ = g + window_ - 1;
    if (g < params_.height) {
        process(g);
    }
    if (g >= 1) {
        std::memcpy(out, work(g - 1), static_cast<size_t>(width));
        return true;
    }
    return false;
}

void Classifier::process(int g) {
    const int width = params_.width;
    uint8_t* w = work(g);
    const uint8_t* s = seg(g);
    // A pixel below a same-class pixel already decided as not text inherits that decision, so an
    // area taller than the window is not judged afresh on each line.
    for (int x = 0; x < width; ++x) {
        if (classOf(s[x]) == summary_[x]) {
            w[x] |= kClassExamined;
        }
    }
    for (int x = 0; x < width; ++x) {
        if ((w[x] & ~kClassEdge) == kClassFresh) {
            trace(g, x);
        }
    }
    for (int x = 0; x < width; ++x) {
        summary_[x] = (w[x] & kClassMask) != 0 ? 255 : classOf(s[x]);
    }
}

void Classifier::markNeighbours(int y, int x, uint8_t cls) {
    for (int k = 0; k < 8; ++k) {
        int ny = y + kDy[k];
        int nx = x + kDx[k];
        if (!inWindow(ny) || nx < 0 || nx >= params_.width) {
            continue;
        }
        if (classOf(seg(ny)[nx]) != cls) {
            work(ny)[nx] |= kClassEdge;
        }
    }
}

// Returns the largest of two Sobel responses and a Laplacian. Rows outside the window repeat row y
// and columns are clamped, so borders create no edge. A straight step of 40 grey levels beside the
// pixel gives 160; a lone dot cancels in the first two and shows only in the third.
int Classifier::gradient(int y, int x) {
    auto at = [&](int yy, int xx) {
        if (!inWindow(yy)) {
            yy = y;
        }
        xx = std::clamp(xx, 0, params_.width - 1);
        return static_cast<int>(grey(yy)[xx]);
    };
    int c = at(y, x);
    int t = at(y - 1, x), b = at(y + 1, x), l = at(y, x - 1), r = at(y, x + 1);
    int tl = at(y - 1, x - 1), tr = at(y - 1, x + 1), bl = at(y + 1, x - 1), br = at(y + 1, x + 1);
    int g1 = std::abs((bl + 2 * b + br) - (tl + 2 * t + tr));
    int g2 = std::abs((tr + 2 * r + br) - (tl + 2 * l + bl));
    int g3 = std::abs(t + b + l + r - 4 * c);
    return std::max({g1, g2, g3});
}

// Collects the component of a fresh pixel breadth first, with list_ as both queue and result, then
// rewrites the work byte of each listed pixel with its decision. Pixels the search did not reach
// stay fresh for a later trace.
void Classifier::trace(int g, int startX) {
    const int width = params_.width;
    const bool light = kind_ == Kind::Light;
    const uint8_t cls = classOf(seg(g)[startX]);
    // In mode 201 a pixel further than half a window sideways from the start is listed but not
    // expanded, so wide shapes are cut into pieces; a window of 100 gives a reach of 50 columns.
    const int columnLimit = (params_.mode == 201 && !light) ? window_ / 2 : -1;
    auto pack = [&](int y, int x) { return (y - g) * width + x; };

    int count = 0;
    list_[count++] = pack(g, startX);
    work(g)[startX] = static_cast<uint8_t>((work(g)[startX] & kClassEdge) | kClassListed | 1);
    bool touching = false;
    bool joined = false;
    bool full = false;
    int contrast = 0;

    for (int i = 0; i < count && !joined && !full; ++i) {
        const int y = g + list_[i] / width;
        const int x = list_[i] % width;
        uint8_t& self = work(y)[x];
        if (columnLimit >= 0 && std::abs(x - startX) > columnLimit) {
            continue;
        }
        for (int k = 0; k < 8; ++k) {
            int ny = y + kDy[k];
            int nx = x + kDx[k];
            const bool outside = !inWindow(ny) || nx < 0 || nx >= width;
            // Positions outside read as class 128 with the fence state: they count as different
            // for any other class, yet are never listed, joined or taken for mask.
            const uint8_t ncls = outside ? 128 : classOf(seg(ny)[nx]);
            const uint8_t nwork = outside ? kClassFence : work(ny)[nx];
            if (ncls != cls) {
                self = static_cast<uint8_t>(self + 1);
                if (k < connectivity_ && (nwork & kClassMask) != 0) {
                    touching = true;
                }
                continue;
            }
            if (k >= connectivity_) {
                continue;
            }
            // The component meets a pixel already decided as not text, so it cannot pass rule (b)
            // and the search ends with what is listed so far.
            if ((nwork & kClassExamined) != 0) {
                joined = true;
                break;
            }
            if (ny >= g && (nwork & ~kClassEdge) == kClassFresh) {
                // A full list rules out both text rules below; the pixels that did not fit stay
                // fresh.
                if (count == capacity_) {
                    full = true;
                    break;
                }
                work(ny)[nx] = static_cast<uint8_t>((nwork & kClassEdge) | kClassListed);
                list_[count++] = pack(ny, nx);
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        contrast += (seg(g + list_[i] / width)[list_[i] % width] & 1) != 0 ? 1 : 0;
    }
    auto pixel = [&](int i) -> uint8_t& { return work(g + list_[i] / width)[list_[i] % width]; };
    auto pixelY = [&](int i) { return g + list_[i] / width; };
    auto pixelX = [&](int i) { return list_[i] % width; };

    auto makeOther = [&] {
        if (!joined) {
            int plain = 0;
            for (int i = 0; i < count; ++i) {
                plain += (pixel(i) & kClassEdge) == 0 ? 1 : 0;
            }
            // When fewer than one pixel in 15 is free of the edge bit, such as 19 of 300, the
            // component is nearly all edge. The bit then survives only where the count shows at
            // least six or seven differing neighbours.
            if (plain * 15 < count) {
                for (int i = 0; i < count; ++i) {
                    if (countOf(pixel(i)) < 11) {
                        pixel(i) &= static_cast<uint8_t>(~kClassEdge);
                    }
                }
            }
        }
        const bool small = !joined && count < small_;
        for (int i = 0; i < count; ++i) {
            pixel(i) = static_cast<uint8_t>((pixel(i) & kClassEdge) | kClassExamined |
                                            (small ? kClassSmall : 0));
        }
    };

    if (light) {
        if (cls > 1) {
            makeOther();
            return;
        }
        for (int i = 0; i < count; ++i) {
            if (countOf(pixel(i)) > 4) {
                for (int k = 0; k < 8; ++k) {
                    int ny = pixelY(i) + kDy[k];
                    int nx = pixelX(i) + kDx[k];
                    if (inWindow(ny) && nx >= 0 && nx < width && classOf(seg(ny)[nx]) > 1) {
                        work(ny)[nx] |= kClassEdge;
                    }
                }
            }
        }
        const bool small = count < small_;
        for (int i = 0; i < count; ++i) {
            pixel(i) = static_cast<uint8_t>((small ? 0 : (pixel(i) & kClassEdge)) | kClassMask);
        }
        return;
    }

    // (a) a speck touching text joins it.
    if (touching && count <= speck_ && !full) {
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < 8; ++k) {
                int ny = pixelY(i) + kDy[k];
                int nx = pixelX(i) + kDx[k];
                if (inWindow(ny) && nx >= 0 && nx < width && classOf(seg(ny)[nx]) != cls &&
                    countOf(work(ny)[nx]) < 6) {
                    work(ny)[nx] &= static_cast<uint8_t>(~kClassEdge);
                }
            }
        }
        for (int i = 0; i < count; ++i) {
            pixel(i) = static_cast<uint8_t>((pixel(i) & kClassEdge) | kClassMask);
        }
        return;
    }

    // (b) a dark component with contrast and sharp edges is text.
    const bool dark = params_.mode == 200 || cls < 128;
    if (!full && !joined && contrast > 0 && !touching && dark && count > speck_) {
        int64_t sum = 0;
        int64_t tested = 0;
        bool strong = false;
        for (int i = 0; i < count; ++i) {
            // Above 5 means two differing neighbours, or one for the start pixel. Weak gradients
            // add nothing to sum but still count in tested, so they pull the mean down.
            if (countOf(pixel(i)) > 5) {
                int gr = gradient(pixelY(i), pixelX(i));
                if (gr >= params_.limits.edgeMin) {
                    sum += gr;
                }
                if (gr > params_.limits.strongEdge) {
                    strong = true;
                }
                ++tested;
            }
        }
        bool text = false;
        // Compares the mean without dividing. With a mean limit of 130, ten tested pixels with
        // eight at 200 and two too weak to add pass by 1600 > 1300; six at 200 would fail with
        // 1200.
        if (strong && sum > params_.limits.meanEdgeMin * tested) {
            if (count <= small_) {
                text = true;
            } else {
                // A large component that is mostly interior must also be even inside, judged by
                // the integer variance of its grey values: 10 and 30 give k = 2, s1 = 40, s2 =
                // 1000 and (2000 - 1600) / 4 = 100.
                int64_t k = 0;
                int64_t s1 = 0;
                int64_t s2 = 0;
                for (int i = 0; i < count; ++i) {
                    if (countOf(pixel(i)) == 4) {
                        int v = grey(pixelY(i))[pixelX(i)];
                        ++k;
                        s1 += v;
                        s2 += static_cast<int64_t>(v) * v;
                    }
                }
                text = k * 2 <= count ||
                       (k > 0 && (k * s2 - s1 * s1) / (k * k) <= params_.limits.varianceLimit);
            }
        }
        if (text) {
            // Runs before the counts are overwritten below. markNeighbours changes only pixels of
            // other classes, so the counts read here stay intact.
            int interior = 0;
            for (int i = 0; i < count; ++i) {
                if (countOf(pixel(i)) > 4) {
                    markNeighbours(pixelY(i), pixelX(i), cls);
                } else {
                    ++interior;
                }
            }
            // Thin text, such as 300 pixels with fewer than 20 interior ones, would be edge nearly
            // throughout, so none of it keeps the edge bit.
            const bool dropEdges = interior * 15 < count;
            for (int i = 0; i < count; ++i) {
                uint8_t v = countOf(pixel(i)) > 4 ? (kClassMask | kClassEdge)
                                                  : (kClassMask | (pixel(i) & kClassEdge));
                pixel(i) = dropEdges ? static_cast<uint8_t>(v & ~kClassEdge) : v;
            }
            return;
        }
    }
    makeOther();
}

} // namespace pvc
