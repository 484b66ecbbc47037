// A synthetic 300-dpi A4 colour page: text over a light tint, a photo area
// and coloured headings, drawn by the benchmark itself.
#pragma once

#include <cstdint>
#include <vector>

struct RgbPage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // R, G, B rows, 3 x width bytes each
};

RgbPage makeA4Page(uint32_t seed);
