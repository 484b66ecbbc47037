#pragma once
// Byte tables the readers and the rotation share: the bit reversal of a
// byte and the white-run test of the bilevel scanners. Both are fixed at
// compile time, so no start-up has to run before they are read.

#include <cstdint>

namespace tvx::kvscan {

// Entry i is i with its 8 bits in reverse order.
const uint8_t* bitReversalTable();
// Entry b is 1 when b has four consecutive 0 bits starting at bit 0..3.
const uint8_t* whiteRunTable();

} // namespace tvx::kvscan
