#pragma once
// A weighted 3 x 3 neighbourhood rule over the pixels of a bilevel slot,
// used to clean a page and to measure its share of isolated black pixels.

#include <array>
#include <cstdint>

namespace tvx::kvscan::filters {

// Threshold, then the weights of the row above (left, middle, right), of
// the pixel's own row and of the row below. A position adds its weight
// when its pixel is white; the pixel becomes black when the sum is below
// the threshold.
using FilterParameters = std::array<int16_t, 10>;

// The parameters under which a pixel stays black only when it is black
// and all eight neighbours are white.
inline constexpr FilterParameters kIsolatedPixel = {-7, -1, -1, -1, -1, 1, -1, -1, -1, -1};

enum class FilterMode { Filter, Count };

// Runs the rule over the slot. Filter writes the computed rows back; Count
// adds the black pixels of the computed rows to `count`. 0 when done (also,
// unchanged, for a slot that is not bilevel), -1 for a slot outside 1-32.
int16_t neighbourhoodFilter(int slot, const FilterParameters& p, FilterMode mode,
                            uint64_t* count = nullptr);

// Do_Filter: the rule with the caller's ten values.
int16_t doFilter(int slot, const int16_t* parameters);
// KVNoiseTest: the percentage of isolated black pixels, to the nearest
// whole number; -11 for a slot that is not a used bilevel slot with pixels.
int16_t noiseTest(int slot);

} // namespace tvx::kvscan::filters
