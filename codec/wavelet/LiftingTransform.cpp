/*
 * Splits rows into coarse and detail values over a chain of levels, and undoes it. Going forward,
 * push lifts a row sideways, processPair lifts finished row pairs vertically, and emit stores
 * final coefficients and hands the remaining values to the next level; finish must follow the last
 * row. Going back, pull rebuilds one row at a time and loadPair first pulls from the coarser
 * level, so one request can climb the whole chain. Both sides mirror borders and round alike,
 * which makes the result exact.
 */
#include "codec/wavelet/LiftingTransform.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tvx::wavelet {

namespace {

// Keeps the low 16 bits. A wrapped value still comes back exactly, because the inverse applies the
// same correction, computed from the same stored values, with the opposite sign.
int16_t narrow(int32_t v) {
    return static_cast<int16_t>(v);
}

// Lays rows of int16 values out one after the other in a block.
class RowCutter {
  public:
    explicit RowCutter(uint8_t* block) : next_(block) {}
    int16_t* take(int64_t values) {
        auto* row = reinterpret_cast<int16_t*>(next_);
        // The same rounding as in memorySize, so the takes in layout use up exactly the bytes
        // counted there.
        next_ += alignUp(values * 2);
        return row;
    }

  private:
    uint8_t* next_;
};

} // namespace

// Works in place and leaves coarse values at even positions, details at odd ones. 10, 12, 14, 20
// gives details 12-12=0 and 20-14=6, then coarse values 10+0=10 and 14+2=16, stored as 10, 0, 16,
// 6.
void forwardLift(int16_t* x, int64_t n, int64_t stride) {
    const int64_t half = n / 2;
    for (int64_t j = 0; j < half; ++j) {
        const int32_t left = x[2 * j * stride];
        // Past the end the last even value stands in for its missing right neighbour; the second
        // loop mirrors the first detail in the same way.
        const int32_t right = 2 * j + 2 < n ? x[(2 * j + 2) * stride] : left;
        int16_t& d = x[(2 * j + 1) * stride];
        d = narrow(d - ((left + right + 1) >> 1));
    }
    for (int64_t j = 0; j < half; ++j) {
        const int32_t dl = x[(j > 0 ? 2 * j - 1 : 1) * stride];
        const int32_t dr = x[(2 * j + 1) * stride];
        int16_t& s = x[2 * j * stride];
        s = narrow(s + ((dl + dr + 2) >> 2));
    }
}

void inverseLift(int16_t* x, int64_t n, int64_t stride) {
    const int64_t half = n / 2;
    // Even positions come first: their correction needs the details as stored, and the second loop
    // needs the restored even values. 10, 0, 16, 6 gives 10 and 14, then 12 and 20.
    for (int64_t j = 0; j < half; ++j) {
        const int32_t dl = x[(j > 0 ? 2 * j - 1 : 1) * stride];
        const int32_t dr = x[(2 * j + 1) * stride];
        int16_t& s = x[2 * j * stride];
        s = narrow(s - ((dl + dr + 2) >> 2));
    }
    for (int64_t j = 0; j < half; ++j) {
        const int32_t left = x[2 * j * stride];
        const int32_t right = 2 * j + 2 < n ? x[(2 * j + 2) * stride] : left;
        int16_t& d = x[(2 * j + 1) * stride];
        d = narrow(d + ((left + right + 1) >> 1));
    }
}

// ---- forward ----

int64_t ForwardTransform::memorySize(const LayerGeometry& g) {
    int64_t total = 0;
    for (int l = 0; l < g.levels; ++l) {
        // Four rows per level, matching the four takes in layout; a row added there must be
        // counted here.
        total += 4 * alignUp(((g.paddedWidth >> l) * g.components) * 2);
    }
    return total;
}

void ForwardTransform::layout(uint8_t* block, const LayerGeometry& g, const CoefficientRing& ring) {
    RowCutter cut(block);
    count_ = g.levels;
    components_ = g.components;
    ring_ = ring;
    for (int l = 0; l < count_; ++l) {
        Level& v = levels_[l];
        v = Level{};
        v.values = g.paddedWidth >> l;
        const int64_t len = v.values * components_;
        v.incoming = cut.take(len);
        v.even = cut.take(len);
        v.odd = cut.take(len);
        v.previousDetail = cut.take(len);
    }
}

// Rows change roles by swapping pointers, not by copying. The incoming pointer therefore differs
// after a push, and inputRow must be asked again for each row.
void ForwardTransform::push(int level) {
    Level& v = levels_[level];
    for (int c = 0; c < components_; ++c) {
        forwardLift(v.incoming + c, v.values, components_);
    }
    const int64_t i = v.rowsIn++;
    if (i == 0) {
        std::swap(v.even, v.incoming);
    } else if (i % 2 == 1) {
        std::swap(v.odd, v.incoming);
    } else {
        // Rows 2, 4, 6 and so on close the pair above them and then become the even row of the
        // next pair.
        processPair(level, v.incoming);
        std::swap(v.even, v.incoming);
    }
}

void ForwardTransform::processPair(int level, const int16_t* next) {
    Level& v = levels_[level];
    const int64_t len = v.values * components_;
    for (int64_t k = 0; k < len; ++k) {
        // All details are made before any even value changes. finish relies on this, since it
        // passes the even row itself as next to mirror the bottom border.
        v.odd[k] = narrow(v.odd[k] - ((int32_t{v.even[k]} + next[k] + 1) >> 1));
    }
    // The first pair has no detail row above it, so its own is used twice.
    const int16_t* before = v.pairs == 0 ? v.odd : v.previousDetail;
    for (int64_t k = 0; k < len; ++k) {
        v.even[k] = narrow(v.even[k] + ((int32_t{before[k]} + v.odd[k] + 2) >> 2));
    }
    emit(level, v.pairs);
    // Only after emit, which still reads the odd row; the next pair needs these details as its
    // upper neighbour.
    std::swap(v.previousDetail, v.odd);
    ++v.pairs;
}

void ForwardTransform::emit(int level, int64_t pair) {
    Level& v = levels_[level];
    const int64_t step = int64_t{1} << level;
    const int comps = components_;
    // Level rows and columns lie 2^level apart in the full plane: at level 1, pair 1 writes rows 4
    // and 6, and its value 3 goes to column 6.
    int16_t* lowRow = ring_.row(2 * pair * step);
    int16_t* highRow = ring_.row((2 * pair + 1) * step);
    const bool last = level + 1 == count_;
    int16_t* up = last ? nullptr : levels_[level + 1].incoming;
    for (int64_t k = 0; k < v.values; ++k) {
        const int64_t at = k * step * comps;
        for (int c = 0; c < comps; ++c) {
            const int16_t low = v.even[k * comps + c];
            // Coarse values in even columns are not final until the last level; they form the next
            // level's half-width row, and that level fills their places in the ring.
            if ((k & 1) != 0 || last) {
                lowRow[at + c] = low;
            } else {
                up[(k / 2) * comps + c] = low;
            }
            highRow[at + c] = v.odd[k * comps + c];
        }
    }
    if (!last) {
        push(level + 1);
    }
}

void ForwardTransform::finish() {
    // Finest level first, since closing its last pair pushes the final row into the next level.
    // Each level must by then hold an unpaired even and odd row, so the full padded height has to
    // be pushed beforehand.
    for (int l = 0; l < count_; ++l) {
        processPair(l, levels_[l].even);
    }
}

// ---- inverse ----

int64_t InverseTransform::memorySize(const LayerGeometry& g) {
    int64_t total = 0;
    for (int l = 0; l < g.levels; ++l) {
        // Six rows per level, as taken in layout.
        total += 6 * alignUp(((g.paddedWidth >> l) * g.components) * 2);
    }
    return total;
}

void InverseTransform::layout(uint8_t* block, const LayerGeometry& g, CoefficientRows* source) {
    RowCutter cut(block);
    count_ = g.levels;
    components_ = g.components;
    source_ = source;
    for (int l = 0; l < count_; ++l) {
        Level& v = levels_[l];
        v = Level{};
        v.values = g.paddedWidth >> l;
        v.pairs = (g.paddedHeight >> l) / 2;
        const int64_t len = v.values * components_;
        v.low = cut.take(len);
        v.detail = cut.take(len);
        v.nextDetail = cut.take(len);
        v.even = cut.take(len);
        v.nextEven = cut.take(len);
        v.out = cut.take(len);
    }
}

void InverseTransform::loadPair(int level, int64_t pair, int16_t* low, int16_t* detail) {
    const Level& v = levels_[level];
    const int64_t step = int64_t{1} << level;
    const int comps = components_;
    // The level above first: it may have to bring in later strips, and only
    // then are this level's rows taken from the ring.
    const int16_t* up = level + 1 < count_ ? pull(level + 1) : nullptr;
    // This row is copied out completely before the source is asked for the next one, so the
    // pointer need not outlive that second call.
    const int16_t* lowRow = source_->row(2 * pair * step);
    for (int64_t k = 0; k < v.values; ++k) {
        const int64_t at = k * step * comps;
        for (int c = 0; c < comps; ++c) {
            low[k * comps + c] =
                (up != nullptr && (k & 1) == 0) ? up[(k / 2) * comps + c] : lowRow[at + c];
        }
    }
    const int16_t* highRow = source_->row((2 * pair + 1) * step);
    for (int64_t k = 0; k < v.values; ++k) {
        const int64_t at = k * step * comps;
        for (int c = 0; c < comps; ++c) {
            detail[k * comps + c] = highRow[at + c];
        }
    }
}

// Gives row k of a level; rows come strictly in order, at most the padded height shifted right by
// level. The returned buffer is overwritten by the next pull on that level.
const int16_t* InverseTransform::pull(int level) {
    Level& v = levels_[level];
    const int64_t len = v.values * components_;
    const int64_t k = v.produced++;
    if (k == 0) {
        loadPair(level, 0, v.low, v.detail);
        for (int64_t i = 0; i < len; ++i) {
            v.even[i] = narrow(v.low[i] - ((2 * int32_t{v.detail[i]} + 2) >> 2));
        }
        // A copy, because the sideways lift below works in place while the odd row that follows
        // still needs the even row as it is now.
        std::memcpy(v.out, v.even, static_cast<size_t>(len) * 2);
    } else if (k % 2 == 1) {
        const int64_t m = (k - 1) / 2;
        // An odd row lies between two even rows, so the next pair is loaded early and its even row
        // kept for the following call.
        if (m + 1 < v.pairs) {
            loadPair(level, m + 1, v.low, v.nextDetail);
            for (int64_t i = 0; i < len; ++i) {
                v.nextEven[i] =
                    narrow(v.low[i] - ((int32_t{v.detail[i]} + v.nextDetail[i] + 2) >> 2));
            }
            for (int64_t i = 0; i < len; ++i) {
                v.out[i] = narrow(v.detail[i] + ((int32_t{v.even[i]} + v.nextEven[i] + 1) >> 1));
            }
        } else {
            for (int64_t i = 0; i < len; ++i) {
                // At the bottom border the even row above counts twice, as in finish.
                v.out[i] = narrow(v.detail[i] + ((2 * int32_t{v.even[i]} + 1) >> 1));
            }
        }
    } else {
        // The preceding odd row already computed this one, so nothing is loaded.
        std::swap(v.even, v.nextEven);
        std::swap(v.detail, v.nextDetail);
        std::memcpy(v.out, v.even, static_cast<size_t>(len) * 2);
    }
    // Columns were undone first because the forward side lifted rows before columns.
    for (int c = 0; c < components_; ++c) {
        inverseLift(v.out + c, v.values, components_);
    }
    return v.out;
}

} // namespace tvx::wavelet
