// The scrambling step of the JBIG mask stream. Its seed constant, the
// multipliers that mix the page geometry into the seed and the shift-and-XOR
// recurrence are part of the file format: a stream scrambled with other
// values cannot be read back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pvc {

inline constexpr uint32_t kScrambleSeed = 0x5A3C96E1u;
inline constexpr uint32_t kScrambleWidthFactor = 0x9E3779B1u;
inline constexpr uint32_t kScrambleHeightFactor = 0x85EBCA77u;
inline constexpr uint32_t kScrambleResolutionFactor = 0xC2B2AE3Du;
inline constexpr int kScrambleShiftA = 13;
inline constexpr int kScrambleShiftB = 17;
inline constexpr int kScrambleShiftC = 5;

// The state for one stream, seeded from the page width, height and resolution.
uint32_t maskScrambleSeed(uint32_t width, uint32_t height, uint32_t resolution);

// Mask_Scramble: advances the state once per byte and XORs its low 8 bits into
// the byte. Applying it twice from the same seed restores the bytes.
void maskScramble(uint32_t& state, uint8_t* bytes, size_t count);

} // namespace pvc
