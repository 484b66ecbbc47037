/*
 * Builds bitonal pages in memory from a size and, in all but the checkerboard, a seed for a
 * private mt19937. Each generator starts from an all-white Bitmap and returns it by value. The
 * text, dither and halftone pages paint through the bounds-checked Bitmap::set, while the noise
 * and checkerboard pages write whole bytes and must then call clearPadding, because operator==
 * compares the padding bits too. Equal arguments give equal pages, so adding, dropping or
 * reordering a draw from the generator changes everything drawn after it.
 */
#include "imaging/core/g4/tests/support/SamplePages.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace tvx::g4::sample {

// The stride rounds up to whole bytes, so 17 pixels take 3 bytes. The zero fill makes the page
// white.
Bitmap::Bitmap(int w, int h)
    : width(w), height(h), stride((static_cast<std::size_t>(w) + 7) / 8),
      bits(stride * static_cast<std::size_t>(h), 0) {}

// Points outside the page are dropped, which lets the generators run strokes over an edge without
// clipping them first.
void Bitmap::set(int x, int y, bool black) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    // Pixel 10 lies in byte 1 under mask 0x80 >> 2 = 0x20.
    const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
    std::uint8_t& b = row(y)[x >> 3];
    b = black ? (b | mask) : (b & ~mask);
}

void Bitmap::clearPadding() {
    if (width % 8 == 0) {
        return;
    }
    // For a width of 10, 0xFF00 >> 2 is 0x3FC0, and the cast keeps 0xC0: the two pixels in use
    // stay and six padding bits go.
    const std::uint8_t keep = static_cast<std::uint8_t>(0xFF00u >> (width % 8));
    for (int y = 0; y < height; ++y) {
        row(y)[stride - 1] &= keep;
    }
}

Bitmap textPage(int width, int height, std::uint32_t seed) {
    Bitmap page(width, height);
    std::mt19937 rng(seed);
    const int glyphHeight = std::max(6, width / 110);
    const int lineHeight = glyphHeight * 2;
    const int margin = width / 12;
    for (int top = margin; top + glyphHeight < height - margin; top += lineHeight) {
        int x = margin;
        while (x < width - margin) {
            // Between half the glyph height and the full height: 7 to 14 pixels for a height of
            // 15.
            const int glyphWidth =
                glyphHeight / 2 + static_cast<int>(rng() % (glyphHeight / 2 + 1));
            if (rng() % 7 == 0) {
                x += glyphWidth; // a space between words
                continue;
            }
            const int stroke = std::max(1, glyphHeight / 7);
            // A few strokes per glyph: stems, bars and a diagonal.
            const int strokes = 2 + static_cast<int>(rng() % 3);
            for (int s = 0; s < strokes; ++s) {
                switch (rng() % 3) {
                case 0: { // stem
                    const int sx = x + static_cast<int>(rng() % glyphWidth);
                    for (int y = top; y < top + glyphHeight; ++y)
                        for (int t = 0; t < stroke; ++t)
                            page.set(sx + t, y, true);
                    break;
                }
                case 1: { // bar
                    const int sy = top + static_cast<int>(rng() % glyphHeight);
                    for (int t = 0; t < stroke; ++t)
                        for (int xx = x; xx < x + glyphWidth; ++xx)
                            page.set(xx, sy + t, true);
                    break;
                }
                default: { // diagonal
                    // The column offset scales with the row: in a glyph 15 high and 10 wide, the
                    // last row starts at 14 * 10 / 15 = 9.
                    for (int i = 0; i < glyphHeight; ++i)
                        for (int t = 0; t < stroke; ++t)
                            page.set(x + i * glyphWidth / glyphHeight + t, top + i, true);
                    break;
                }
                }
            }
            // A stem or diagonal can reach stroke - 1 columns past the glyph width, so the advance
            // adds the stroke as well to keep neighbouring glyphs apart.
            x += glyphWidth + stroke + 1;
        }
    }
    return page;
}

Bitmap ditheredPage(int width, int height, std::uint32_t seed) {
    Bitmap page(width, height);
    std::mt19937 rng(seed);
    struct Circle {
        double x, y, r, level;
    };
    std::vector<Circle> circles;
    for (int i = 0; i < 6; ++i) {
        // The radius runs from width / 10 to just under width / 10 + width / 5. The remainder
        // needs a width of at least 5.
        circles.push_back({static_cast<double>(rng() % width), static_cast<double>(rng() % height),
                           static_cast<double>(width / 10 + rng() % (width / 5)),
                           (rng() % 256) / 255.0});
    }
    // Floyd-Steinberg error diffusion over two rows of errors.
    std::vector<float> errThis(static_cast<std::size_t>(width) + 2, 0.0f);
    // The error for pixel x sits at index x + 1. The two spare entries let the first and last
    // pixels spread their error sideways without a bounds test.
    std::vector<float> errNext(static_cast<std::size_t>(width) + 2, 0.0f);
    for (int y = 0; y < height; ++y) {
        // After the swap this row still holds errors that have been used up, so it must be cleared
        // before it collects new ones.
        std::fill(errNext.begin(), errNext.end(), 0.0f);
        for (int x = 0; x < width; ++x) {
            double level = 0.15 + 0.7 * (static_cast<double>(x) / width) *
                                      (0.5 + 0.5 * std::sin(y * 6.0 / height));
            for (const Circle& c : circles) {
                const double dx = x - c.x, dy = y - c.y;
                if (dx * dx + dy * dy < c.r * c.r) {
                    // The loop does not stop at the first hit, so where circles overlap the last
                    // one sets the level.
                    level = c.level;
                }
            }
            const float value = static_cast<float>(level) + errThis[x + 1];
            const bool black = value < 0.5f;
            page.set(x, y, black);
            // A level of 0.6 with no carried error turns white and leaves -0.4: -0.175 goes right,
            // -0.075 below left, -0.125 below and -0.025 below right, which keeps the average
            // tone.
            const float err = value - (black ? 0.0f : 1.0f);
            errThis[x + 2] += err * 7 / 16;
            errNext[x] += err * 3 / 16;
            errNext[x + 1] += err * 5 / 16;
            errNext[x + 2] += err * 1 / 16;
        }
        std::swap(errThis, errNext);
    }
    return page;
}

Bitmap halftonePage(int width, int height, std::uint32_t seed) {
    Bitmap page(width, height);
    std::mt19937 rng(seed);
    // An 8 x 8 clustered-dot screen: thresholds rise from the cell's centre
    // outwards, so a tone grows one round dot per cell.
    constexpr int kCell = 8;
    double threshold[kCell][kCell];
    {
        std::vector<std::pair<double, int>> order;
        for (int i = 0; i < kCell * kCell; ++i) {
            // Squared distances from the centre differ by at least 2 between rings, while 0.01 * i
            // stays below 0.64. It therefore only orders pixels at equal distance and never mixes
            // rings.
            const double dx = i % kCell - 3.5, dy = i / kCell - 3.5;
            order.push_back({dx * dx + dy * dy + 0.01 * i, i});
        }
        std::sort(order.begin(), order.end());
        for (int k = 0; k < kCell * kCell; ++k) {
            const int i = order[static_cast<std::size_t>(k)].second;
            // Thresholds run from 0.5 / 64 to 63.5 / 64. A flat darkness of 0.5 exceeds the first
            // 32 of them and blackens half the cell.
            threshold[i / kCell][i % kCell] = (k + 0.5) / (kCell * kCell);
        }
    }
    struct Blob {
        double x, y, r, tone;
    };
    std::vector<Blob> blobs;
    for (int i = 0; i < 12; ++i) {
        // The remainder by width / 6 needs a width of at least 6.
        blobs.push_back({static_cast<double>(rng() % width), static_cast<double>(rng() % height),
                         static_cast<double>(width / 16 + rng() % (width / 6)),
                         (rng() % 256) / 255.0});
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Darkness: a sky-to-ground gradient, soft-edged shapes and a
            // little grain.
            double dark = 0.1 + 0.6 * y / height + 0.1 * std::sin(x * 9.0 / width);
            for (const Blob& b : blobs) {
                const double dx = x - b.x, dy = y - b.y;
                const double d2 = (dx * dx + dy * dy) / (b.r * b.r);
                if (d2 < 1.0) {
                    // The pull towards the blob's tone is full at the centre and fades to nothing
                    // at the rim; at half the radius it is three quarters. Later blobs blend over
                    // the result of earlier ones.
                    dark += (b.tone - dark) * (1.0 - d2);
                }
            }
            // The grain lies between -0.04 and just under +0.04 and takes one draw per pixel, in
            // row order.
            dark += ((rng() % 64) / 64.0 - 0.5) * 0.08;
            page.set(x, y, dark > threshold[y % kCell][x % kCell]);
        }
    }
    return page;
}

Bitmap noisePage(int width, int height, std::uint32_t seed) {
    Bitmap page(width, height);
    std::mt19937 rng(seed);
    for (auto& b : page.bits) {
        b = static_cast<std::uint8_t>(rng());
    }
    page.clearPadding();
    return page;
}

Bitmap alternatingPage(int width, int height) {
    Bitmap page(width, height);
    for (int y = 0; y < height; ++y) {
        // Even rows start with black (10101010) and odd rows with white (01010101), so pixels
        // alternate vertically as well.
        std::fill_n(page.row(y), page.stride, (y & 1) ? 0x55 : 0xAA);
    }
    page.clearPadding();
    return page;
}

} // namespace tvx::g4::sample
