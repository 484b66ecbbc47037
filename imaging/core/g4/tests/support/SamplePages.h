#pragma once
// Bitonal test pages made by code: text-like, dithered, halftone, noise and
// alternating pixels. Used by the coder's tests, its benchmark and the
// seed corpus of its fuzz target.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvx::g4::sample {

// Top-down rows, 1 = black, leftmost pixel in the most significant bit.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::size_t stride = 0; // (width + 7) / 8
    std::vector<std::uint8_t> bits;

    Bitmap() = default;
    Bitmap(int w, int h);
    std::uint8_t* row(int y) { return bits.data() + static_cast<std::size_t>(y) * stride; }
    const std::uint8_t* row(int y) const {
        return bits.data() + static_cast<std::size_t>(y) * stride;
    }
    bool pixel(int x, int y) const { return (row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
    void set(int x, int y, bool black);
    // Clears the bits beyond the width in the last byte of every row.
    void clearPadding();
    bool operator==(const Bitmap&) const = default;
};

// Lines of glyph-sized strokes on white, as a typed page scans.
Bitmap textPage(int width, int height, std::uint32_t seed = 1);
// A photograph-like gradient with circles, error-diffused to black and white.
Bitmap ditheredPage(int width, int height, std::uint32_t seed = 2);
// A photograph as print shows it: smooth tones and shapes through a
// clustered-dot halftone screen (dots that grow with the tone).
Bitmap halftonePage(int width, int height, std::uint32_t seed = 4);
// Every pixel black or white at random.
Bitmap noisePage(int width, int height, std::uint32_t seed = 3);
// A checkerboard of single pixels: every row changes at every position.
Bitmap alternatingPage(int width, int height);

// A4 at a resolution: 8.27 x 11.69 inches.
inline int a4Width(int dpi) {
    return dpi * 827 / 100;
}
inline int a4Height(int dpi) {
    return dpi * 1169 / 100;
}

} // namespace tvx::g4::sample
