#pragma once
// The inner loops of the strip decoder that come in two forms: a plain one
// for any processor, and a wide one (AVX2 and the carry-less product) that
// the decoder takes where the processor has those. Both give the same
// results; they are declared here so that they can be held against each
// other.

#include <cstddef>
#include <cstdint>

namespace tvx::g4::detail {

// Whether this processor runs the wide forms.
bool wideKernels();

// Works out the steps of the rising decoder-form list `r` (its n changes,
// from r[-1] = -1 on, the closing widths extended over
// ReferenceSteps::kPadding entries) into the rows of `table`, `stride`
// bytes apart, for every change up to n + 8 at least; answers whether the
// changes rise up to the width.
bool workOutStepsPlain(const std::int16_t* r, std::size_t n, std::int16_t width, std::int8_t* table,
                       std::size_t stride);
bool workOutStepsWide(const std::int16_t* r, std::size_t n, std::int16_t width, std::int8_t* table,
                      std::size_t stride);

// Turns the marks of `flips` (the top bit of a byte set where the colour
// changes; pixel k of each word of 64 marks byte 63 - k) into rowWords
// words of pixels, stored within rowBytes bytes, and clears the marks read.
void flipsToRowPlain(std::uint8_t* flips, std::size_t rowWords, std::uint8_t* row,
                     std::size_t rowBytes);
void flipsToRowWide(std::uint8_t* flips, std::size_t rowWords, std::uint8_t* row,
                    std::size_t rowBytes);

} // namespace tvx::g4::detail
