#include "imaging/core/barcode/ElementDecoder.h"

#include "imaging/core/barcode/BarcodeTables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tvx::kvscan::barcode {

namespace {

// Quiet zone: at least this many narrow elements of white.
constexpr double kQuiet = 5.0;

// Splits `n` widths into wide and narrow with exactly `wide` wide ones;
// the pattern (first element in the high bit), or -1 when the widest
// narrow one is not clearly below the narrowest wide one.
int classify(const int* w, int n, int wide, double* narrowMean = nullptr) {
    std::array<int, 9> sorted{};
    std::copy(w, w + n, sorted.begin());
    std::sort(sorted.begin(), sorted.begin() + n);
    const int maxNarrow = sorted[static_cast<std::size_t>(n - wide - 1)];
    const int minWide = sorted[static_cast<std::size_t>(n - wide)];
    if (minWide <= maxNarrow || minWide * 4 < maxNarrow * 5) {
        return -1;
    }
    const double cut = (minWide + maxNarrow) / 2.0;
    int pattern = 0;
    int narrowSum = 0;
    for (int i = 0; i < n; ++i) {
        const bool isWide = w[i] > cut;
        pattern = pattern << 1 | (isWide ? 1 : 0);
        narrowSum += isWide ? 0 : w[i];
    }
    if (narrowMean != nullptr) {
        *narrowMean = static_cast<double>(narrowSum) / (n - wide);
    }
    return pattern;
}

bool quietAfter(const int* w, int count, int at, double narrow) {
    return at >= count || w[at] >= kQuiet * narrow;
}

int sum(const int* w, int n) {
    int s = 0;
    for (int i = 0; i < n; ++i) {
        s += w[i];
    }
    return s;
}

// Whether `quiet` is too short for the white before a symbol whose first
// `n` elements are `w`: the narrow width is at least the smallest of them.
bool quietTooShort(const int* w, int n, int quiet) {
    int smallest = w[0];
    for (int i = 1; i < n; ++i) {
        smallest = std::min(smallest, w[i]);
    }
    return quiet < kQuiet * smallest;
}

bool readCode39(const int* w, int count, int quiet, ElementRead& out) {
    if (count < 9 || quietTooShort(w, 9, quiet)) {
        return false;
    }
    int pos = 0;
    int firstWidth = 0;
    while (pos + 9 <= count) {
        double narrow = 0;
        const int pattern = classify(w + pos, 9, 3, &narrow);
        const int idx = pattern < 0 ? -1 : code39Index(static_cast<uint16_t>(pattern));
        if (idx < 0) {
            return false;
        }
        const int width = sum(w + pos, 9);
        if (pos == 0) {
            if (idx != kCode39Count - 1 || quiet < kQuiet * narrow) {
                return false;
            }
            firstWidth = width;
        } else if (width * 4 < firstWidth * 3 || width * 3 > firstWidth * 4) {
            return false;
        }
        out.values.push_back(idx);
        if (pos > 0 && idx == kCode39Count - 1) {
            out.elements = pos + 9;
            return quietAfter(w, count, pos + 9, narrow);
        }
        if (pos + 9 >= count || w[pos + 9] > 3 * narrow + 1) {
            return false; // no gap to a next character
        }
        pos += 10;
    }
    return false;
}

bool readI25(const int* w, int count, int quiet, ElementRead& out) {
    if (count < 4 + 10 + 3) {
        return false;
    }
    const double n0 = sum(w, 4) / 4.0;
    for (int i = 0; i < 4; ++i) {
        if (w[i] > 1.7 * n0 + 1 || w[i] * 2 < n0) {
            return false;
        }
    }
    if (quiet < kQuiet * n0) {
        return false;
    }
    out.values.push_back(-1);
    int pos = 4;
    while (pos + 3 <= count) {
        // Stop: wide bar, narrow space, narrow bar, then quiet.
        if (out.values.size() > 1 && w[pos] >= 1.6 * n0 && w[pos + 1] < 1.6 * n0 + 1 &&
            w[pos + 2] < 1.6 * n0 + 1 && quietAfter(w, count, pos + 3, n0)) {
            out.values.push_back(-1);
            out.elements = pos + 3;
            return true;
        }
        if (pos + 10 > count) {
            return false;
        }
        std::array<int, 5> bars{};
        std::array<int, 5> spaces{};
        for (int k = 0; k < 5; ++k) {
            bars[static_cast<std::size_t>(k)] = w[pos + 2 * k];
            spaces[static_cast<std::size_t>(k)] = w[pos + 2 * k + 1];
        }
        const int pb = classify(bars.data(), 5, 2);
        const int ps = classify(spaces.data(), 5, 2);
        const int d1 = pb < 0 ? -1 : i25Digit(static_cast<uint8_t>(pb));
        const int d2 = ps < 0 ? -1 : i25Digit(static_cast<uint8_t>(ps));
        if (d1 < 0 || d2 < 0) {
            return false;
        }
        const int width = sum(w + pos, 10);
        if (width > 18 * n0 + 10 || width * 2 < 14 * n0) {
            return false; // 14-16 narrow widths at ratios 2-3
        }
        out.values.push_back(d1);
        out.values.push_back(d2);
        pos += 10;
    }
    return false;
}

bool readCodabar(const int* w, int count, int quiet, ElementRead& out) {
    if (count < 7 || quietTooShort(w, 7, quiet)) {
        return false;
    }
    int pos = 0;
    double firstNarrow = 0;
    while (pos + 7 <= count) {
        int idx = -1;
        double narrow = 0;
        for (int wide : {2, 3}) {
            double nm = 0;
            const int pattern = classify(w + pos, 7, wide, &nm);
            const int i = pattern < 0 ? -1 : codabarIndex(static_cast<uint8_t>(pattern));
            if (i >= 0) {
                idx = i;
                narrow = nm;
                break;
            }
        }
        if (idx < 0) {
            return false;
        }
        const bool startStop = idx >= 16;
        if (pos == 0) {
            if (!startStop || quiet < kQuiet * narrow) {
                return false;
            }
            firstNarrow = narrow;
        } else if (narrow > 2 * firstNarrow + 1 || 2 * narrow + 1 < firstNarrow) {
            return false;
        }
        out.values.push_back(idx);
        if (pos > 0 && startStop) {
            out.elements = pos + 7;
            return quietAfter(w, count, pos + 7, narrow);
        }
        if (pos + 7 >= count || w[pos + 7] > 3 * narrow + 1) {
            return false;
        }
        pos += 8;
    }
    return false;
}

// Module counts of six elements with bars widened by `offset` sixteenths
// and spaces narrowed by as much; false when they do not add up to 11.
bool code128Modules(const int* w, int module16, int offset, std::array<int, 6>& m) {
    int total = 0;
    for (int i = 0; i < 6; ++i) {
        const int adjust = (i % 2 == 0) ? offset : -offset;
        const int v = (w[i] * 16 + adjust + module16 / 2) / module16;
        if (v < 1 || v > 4) {
            return false;
        }
        m[static_cast<std::size_t>(i)] = v;
        total += v;
    }
    return total == 11;
}

// Edge-to-edge decoding: the distances from each bar's leading edge to the
// next bar's and from each space's to the next space's do not change when
// ink spread widens every bar, so they decode symbols whose element widths
// do not add up. The bars' total, in modules, tells apart the few symbols
// that share their distances.
struct EdgeTable {
    // Symbols by their four edge-to-edge distances (2-7 modules each).
    std::array<std::array<int8_t, 4>, 6 * 6 * 6 * 6> symbols{};
    std::array<std::array<int8_t, 4>, 6 * 6 * 6 * 6> bars{};
    EdgeTable() {
        for (auto& s : symbols) {
            s.fill(-1);
        }
        for (int value = 0; value < kCode128Count; ++value) {
            uint32_t packed = kCode128Widths[static_cast<std::size_t>(value)];
            std::array<int, 6> m{};
            for (int k = 5; k >= 0; --k) {
                m[static_cast<std::size_t>(k)] = static_cast<int>(packed % 10);
                packed /= 10;
            }
            int key = 0;
            for (int i = 0; i < 4; ++i) {
                key = key * 6 +
                      (m[static_cast<std::size_t>(i)] + m[static_cast<std::size_t>(i) + 1] - 2);
            }
            auto& slot = symbols[static_cast<std::size_t>(key)];
            for (std::size_t k = 0; k < slot.size(); ++k) {
                if (slot[k] < 0) {
                    slot[k] = static_cast<int8_t>(value);
                    bars[static_cast<std::size_t>(key)][k] =
                        static_cast<int8_t>(m[0] + m[2] + m[4]);
                    break;
                }
            }
        }
    }
};

int code128ByEdges(const int* w, int module16) {
    static const EdgeTable table;
    int key = 0;
    for (int i = 0; i < 4; ++i) {
        const int v = ((w[i] + w[i + 1]) * 16 + module16 / 2) / module16;
        if (v < 2 || v > 7) {
            return -1;
        }
        key = key * 6 + (v - 2);
    }
    const double bars = (w[0] + w[2] + w[4]) * 16.0 / module16;
    const auto& candidates = table.symbols[static_cast<std::size_t>(key)];
    int best = -1;
    double bestError = 1e9;
    for (std::size_t k = 0; k < candidates.size() && candidates[k] >= 0; ++k) {
        const double error = std::abs(table.bars[static_cast<std::size_t>(key)][k] - bars);
        if (error < bestError) {
            bestError = error;
            best = candidates[k];
        }
    }
    return best;
}

bool readCode128(const int* w, int count, int quiet, ElementRead& out) {
    // The white before the start symbol, tested before anything is looked
    // up: five modules, a module being an eleventh of the symbol.
    if (count < 6 || quiet * 16 < kQuiet * std::max(1, sum(w, 6) * 16 / 11)) {
        return false;
    }
    int pos = 0;
    while (pos + 6 <= count) {
        const int width = sum(w + pos, 6);
        const int module16 = std::max(1, width * 16 / 11);
        int value = -1;
        for (int offset : {0, -module16 / 4, module16 / 4}) {
            std::array<int, 6> m{};
            if (code128Modules(w + pos, module16, offset, m)) {
                value = code128Value(m);
                if (value >= 0) {
                    break;
                }
            }
        }
        if (value < 0) {
            value = code128ByEdges(w + pos, module16);
        }
        if (value < 0) {
            return false;
        }
        const double module = module16 / 16.0;
        if (pos == 0 && (value < 103 || value > 105 || quiet < kQuiet * module)) {
            return false;
        }
        out.values.push_back(value);
        if (value == 106) {
            // The stop symbol's final bar of two modules, then quiet.
            if (pos + 7 > count || w[pos + 6] > 4 * module + 1) {
                return false;
            }
            out.elements = pos + 7;
            return out.values.size() >= 3 && quietAfter(w, count, pos + 7, module);
        }
        pos += 6;
    }
    return false;
}

} // namespace

bool readElements(Symbology symbology, const int* widths, int count, int quietBefore,
                  ElementRead& out) {
    out.values.clear();
    out.elements = 0;
    switch (symbology) {
    case Symbology::Code39:
        return readCode39(widths, count, quietBefore, out);
    case Symbology::Interleaved2of5:
        return readI25(widths, count, quietBefore, out);
    case Symbology::Codabar:
        return readCodabar(widths, count, quietBefore, out);
    case Symbology::Code128:
        return readCode128(widths, count, quietBefore, out);
    }
    return false;
}

} // namespace tvx::kvscan::barcode
