#pragma once
// The scrambling step of COLD-text records: the body is XORed with a
// keystream of this system's own byte generator, started from the record's
// start-value byte. Scrambling and unscrambling are the same operation.
// It keeps the text from being read at a glance in the file; it protects
// nothing.

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan {

// The start value the writer stores in every record it scrambles.
inline constexpr uint8_t kScrambleStartValue = 0x5A;

void scrambleBytes(uint8_t* data, std::size_t length, uint8_t startValue);

} // namespace tvx::kvscan
