#pragma once
// Barcodes for tests and benchmarks: element widths of a text in each of
// the four symbologies, drawn crisp into a slot or as a simulated scan
// (turned, blurred, noisy, thresholded).

#include "imaging/core/barcode/BarcodeTables.h"
#include "imaging/core/barcode/ElementDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tvx::kvscan::test {

using barcode::Symbology;

// Element widths in modules, bar first; wide elements `ratio` modules.
// Code 39 gets its asterisks, Codabar its A ... B (unless the text brings
// its own start and stop), Code 128 set B (set C for an even count of
// digits) with its check symbol and stop.
inline std::vector<int> barcodeModules(Symbology sym, const std::string& text, int ratio = 3) {
    using namespace barcode;
    std::vector<int> e;
    auto pattern = [&](uint32_t bits, int n) {
        for (int i = n - 1; i >= 0; --i) {
            e.push_back(((bits >> i) & 1) ? ratio : 1);
        }
    };
    switch (sym) {
    case Symbology::Code39: {
        const std::string full = "*" + text + "*";
        for (std::size_t i = 0; i < full.size(); ++i) {
            pattern(kCode39Patterns[static_cast<std::size_t>(code39IndexOf(full[i]))], 9);
            if (i + 1 < full.size()) {
                e.push_back(1);
            }
        }
        break;
    }
    case Symbology::Interleaved2of5: {
        for (int k = 0; k < 4; ++k) {
            e.push_back(1);
        }
        for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
            const uint8_t a = kI25Patterns[static_cast<std::size_t>(text[i] - '0')];
            const uint8_t b = kI25Patterns[static_cast<std::size_t>(text[i + 1] - '0')];
            for (int k = 4; k >= 0; --k) {
                e.push_back(((a >> k) & 1) ? ratio : 1);
                e.push_back(((b >> k) & 1) ? ratio : 1);
            }
        }
        e.push_back(ratio);
        e.push_back(1);
        e.push_back(1);
        break;
    }
    case Symbology::Codabar: {
        const bool own = !text.empty() && text[0] >= 'A' && text[0] <= 'D';
        const std::string full = own ? text : "A" + text + "B";
        for (std::size_t i = 0; i < full.size(); ++i) {
            pattern(kCodabarPatterns[static_cast<std::size_t>(codabarIndexOf(full[i]))], 7);
            if (i + 1 < full.size()) {
                e.push_back(1);
            }
        }
        break;
    }
    case Symbology::Code128: {
        std::vector<int> values;
        const bool digits = text.size() % 2 == 0 && !text.empty() &&
                            text.find_first_not_of("0123456789") == std::string::npos;
        if (digits) {
            values.push_back(105);
            for (std::size_t i = 0; i < text.size(); i += 2) {
                values.push_back((text[i] - '0') * 10 + (text[i + 1] - '0'));
            }
        } else {
            values.push_back(104);
            for (char c : text) {
                values.push_back(c - 32);
            }
        }
        int check = values[0];
        for (std::size_t i = 1; i < values.size(); ++i) {
            check += values[i] * static_cast<int>(i);
        }
        values.push_back(check % 103);
        values.push_back(106);
        for (int v : values) {
            uint32_t w = kCode128Widths[static_cast<std::size_t>(v)];
            int digitsOut[6];
            for (int k = 5; k >= 0; --k) {
                digitsOut[k] = static_cast<int>(w % 10);
                w /= 10;
            }
            for (int k = 0; k < 6; ++k) {
                e.push_back(digitsOut[k]);
            }
        }
        e.push_back(2); // the stop symbol's final bar
        break;
    }
    }
    return e;
}

// A wrong Code 128 check symbol: the same code with the check symbol off by one.
inline std::vector<int> withBadCode128Check(std::vector<int> modules) {
    // The check symbol is the second-to-last symbol: elements [n-13, n-7).
    const std::size_t at = modules.size() - 13;
    uint32_t packed = 0;
    for (std::size_t k = 0; k < 6; ++k) {
        packed = packed * 10 + static_cast<uint32_t>(modules[at + k]);
    }
    int value = 0;
    while (barcode::kCode128Widths[static_cast<std::size_t>(value)] != packed) {
        ++value;
    }
    uint32_t w = barcode::kCode128Widths[static_cast<std::size_t>((value + 1) % 103)];
    for (int k = 5; k >= 0; --k) {
        modules[at + static_cast<std::size_t>(k)] = static_cast<int>(w % 10);
        w /= 10;
    }
    return modules;
}

inline int moduleCount(const std::vector<int>& modules) {
    int n = 0;
    for (int m : modules) {
        n += m;
    }
    return n;
}

// A bilevel page, rows top first, 1 = black.
struct TestPage {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> bits;

    TestPage(int w, int h) : width(w), height(h), stride((w + 7) / 8) {
        bits.assign(static_cast<std::size_t>(stride) * h, 0);
    }
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            bits[static_cast<std::size_t>(y) * stride + x / 8] |=
                static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    void clear(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            bits[static_cast<std::size_t>(y) * stride + x / 8] &=
                static_cast<uint8_t>(~(0x80 >> (x % 8)));
        }
    }
    bool get(int x, int y) const {
        return (bits[static_cast<std::size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
    }
};

// Draws the code crisp: `px` pixels a module, its left edge at x, rows
// y to y + height - 1; `vertical` draws it turned a quarter (bars across).
inline void drawBarcode(TestPage& page, const std::vector<int>& modules, int x, int y, int px,
                        int height, bool vertical = false) {
    int pos = 0;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const int w = modules[i] * px;
        if (i % 2 == 0) {
            for (int dy = 0; dy < height; ++dy) {
                for (int dx = 0; dx < w; ++dx) {
                    if (vertical) {
                        page.set(x + dy, y + pos + dx);
                    } else {
                        page.set(x + pos + dx, y + dy);
                    }
                }
            }
        }
        pos += w;
    }
}

struct ScanDefects {
    double angleDegrees = 0; // skew
    int blur = 0;            // box blur radius in pixels
    double soften = 0;       // a lighter blur: each neighbour's weight (0-1/3), rows and columns
    double noise = 0;        // standard deviation of grey noise (0-255 scale)
    int threshold = 128;
    double salt = 0; // share of pixels turned over after the threshold (specks, pinholes)
    uint32_t seed = 1;
};

// Draws a code as a scanner would see it: the code, `codeWidth` x `height`
// pixels with its top left corner at x, y, turned about its centre,
// sampled 4 x 4 per pixel into grey, blurred, with noise added,
// thresholded. `isBlack(u, v)` tells whether the point u, v of the upright
// code (0 <= u < codeWidth, 0 <= v < height) is black. Only the code's
// surroundings are touched.
template <class IsBlack>
void drawScannedCode(TestPage& page, double codeWidth, int height, int x, int y,
                     const ScanDefects& d, IsBlack isBlack) {
    const double a = d.angleDegrees * M_PI / 180.0;
    const double cx = x + codeWidth / 2;
    const double cy = y + height / 2.0;
    const int margin = static_cast<int>(std::abs(std::sin(a)) * codeWidth / 2) + 12 + d.blur;
    const int x0 = x - margin;
    const int y0 = y - margin;
    const int w = static_cast<int>(codeWidth) + 2 * margin;
    const int h = height + 2 * margin;
    std::vector<double> grey(static_cast<std::size_t>(w) * h, 255.0);
    auto black = [&](double sx, double sy) {
        // Page point to code coordinates.
        const double dx = sx - cx;
        const double dy = sy - cy;
        const double u = dx * std::cos(a) + dy * std::sin(a) + codeWidth / 2;
        const double v = -dx * std::sin(a) + dy * std::cos(a) + height / 2.0;
        if (u < 0 || u >= codeWidth || v < 0 || v >= height) {
            return false;
        }
        return isBlack(u, v);
    };
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    hits += black(x0 + i + (sx + 0.5) / 4, y0 + j + (sy + 0.5) / 4) ? 1 : 0;
                }
            }
            grey[static_cast<std::size_t>(j) * w + i] = 255.0 * (16 - hits) / 16.0;
        }
    }
    if (d.blur > 0) {
        std::vector<double> tmp(grey.size());
        const int r = d.blur;
        for (int pass = 0; pass < 2; ++pass) {
            for (int j = 0; j < h; ++j) {
                for (int i = 0; i < w; ++i) {
                    double s = 0;
                    int n = 0;
                    for (int k = -r; k <= r; ++k) {
                        const int ii = pass == 0 ? i + k : i;
                        const int jj = pass == 0 ? j : j + k;
                        if (ii >= 0 && ii < w && jj >= 0 && jj < h) {
                            s += grey[static_cast<std::size_t>(jj) * w + ii];
                            ++n;
                        }
                    }
                    tmp[static_cast<std::size_t>(j) * w + i] = s / n;
                }
            }
            grey.swap(tmp);
        }
    }
    if (d.soften > 0) {
        std::vector<double> tmp(grey.size());
        for (int pass = 0; pass < 2; ++pass) {
            for (int j = 0; j < h; ++j) {
                for (int i = 0; i < w; ++i) {
                    const int di = pass == 0 ? 1 : 0;
                    const int dj = pass == 0 ? 0 : 1;
                    const std::size_t at = static_cast<std::size_t>(j) * w + i;
                    const double before =
                        (i - di >= 0 && j - dj >= 0) ? grey[at - di - dj * w] : grey[at];
                    const double after =
                        (i + di < w && j + dj < h) ? grey[at + di + dj * w] : grey[at];
                    tmp[at] = d.soften * (before + after) + (1 - 2 * d.soften) * grey[at];
                }
            }
            grey.swap(tmp);
        }
    }
    std::mt19937 rng(d.seed);
    std::normal_distribution<double> noise(0.0, d.noise > 0 ? d.noise : 1.0);
    std::uniform_real_distribution<double> speck(0.0, 1.0);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            double g = grey[static_cast<std::size_t>(j) * w + i];
            if (d.noise > 0) {
                g += noise(rng);
            }
            const bool black = g < d.threshold;
            const bool turned = d.salt > 0 && speck(rng) < d.salt;
            if (black != turned) {
                page.set(x0 + i, y0 + j);
            } else if (turned) {
                page.clear(x0 + i, y0 + j); // a pinhole in a bar
            }
        }
    }
}

// The same for element widths in modules, `px` pixels a module.
inline void drawScannedBarcode(TestPage& page, const std::vector<int>& modules, int x, int y,
                               double px, int height, const ScanDefects& d) {
    std::vector<double> edges{0};
    for (int m : modules) {
        edges.push_back(edges.back() + m * px);
    }
    drawScannedCode(page, moduleCount(modules) * px, height, x, y, d, [&](double u, double) {
        const auto it = std::upper_bound(edges.begin(), edges.end(), u);
        const auto idx = static_cast<std::size_t>(it - edges.begin()) - 1;
        return idx % 2 == 0;
    });
}

} // namespace tvx::kvscan::test
