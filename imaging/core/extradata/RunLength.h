#pragma once
// The run-length code of extra-data records. A byte below 0xC0 stands for
// itself; 0xC0..0xFF starts a run whose low nibble is its length (0: the
// next byte is the length) and whose high nibble names the value: 0xC_ 0x00,
// 0xD_ blank, 0xE_ "0", 0xF_ the byte that follows.

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan {

// The most bytes RleEncode writes for `length` input bytes.
inline constexpr std::size_t rleBound(std::size_t length) {
    return 2 * length + 2;
}

// Codes `length` bytes into `out` (rleBound(length) bytes); the code length,
// or 0 for an empty input or one of 32,760 bytes or more.
std::size_t RleEncode(const uint8_t* in, std::size_t length, uint8_t* out);

// Decodes `codeLength` bytes of code into exactly `length` bytes; `length`,
// or 0 when the code ends early or a run would pass `length`.
std::size_t RleDecode(const uint8_t* code, std::size_t codeLength, uint8_t* out,
                      std::size_t length);

} // namespace tvx::kvscan
