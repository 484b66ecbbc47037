#pragma once
// The character tables of the four symbologies the barcode reader knows.
// Texts carry code 1 for a start or stop character, 3 for an unreadable
// character and 179 for a Code 128 start symbol met inside the data.

#include <array>
#include <cstdint>

namespace tvx::kvscan::barcode {

inline constexpr char kStartStop = 1;
inline constexpr char kUnreadable = 3;
inline constexpr char kInnerStart = static_cast<char>(179);

// Code 39: 44 characters in check-character order (value = index); "*"
// last, as code 1. Patterns: nine elements, bar first, bit 8 the first
// element, 1 = wide.
inline constexpr int kCode39Count = 44;
extern const std::array<char, kCode39Count> kCode39Chars;
extern const std::array<uint16_t, kCode39Count> kCode39Patterns;
// Index of a 9-element pattern, -1 when none.
int code39Index(uint16_t pattern);
// Index of a character (the start/stop "*" is 43), -1 when none.
int code39IndexOf(char c);

// Interleaved 2 of 5: five elements per digit, bit 4 the first, 1 = wide.
extern const std::array<uint8_t, 10> kI25Patterns;
int i25Digit(uint8_t pattern);

// Codabar: 20 characters (value = index), A-D (16-19) the start and stop
// characters; seven elements, bit 6 the first, 1 = wide.
inline constexpr int kCodabarCount = 20;
extern const std::array<char, kCodabarCount> kCodabarChars;
extern const std::array<uint8_t, kCodabarCount> kCodabarPatterns;
int codabarIndex(uint8_t pattern);
int codabarIndexOf(char c);

// Code 128: the module widths of the six elements of symbols 0-105 and
// of the stop symbol 106 without its final bar, packed as six decimal
// digits (bar first).
inline constexpr int kCode128Count = 107;
extern const std::array<uint32_t, kCode128Count> kCode128Widths;
// Symbol value of six module widths (each 1-4), -1 when none.
int code128Value(const std::array<int, 6>& modules);

} // namespace tvx::kvscan::barcode
