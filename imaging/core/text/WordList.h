#pragma once
// Word lists for full-text indexing and a case-insensitive search in large
// buffers of ANSI (code page 1252) text.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tvx::kvscan::text {

inline constexpr int kMaxWords = 8192;
inline constexpr int kStopWordChars = 16;

// Word class of a byte: 2 separator, 0 ignored, else the lower-case byte.
uint8_t ansiWordClass(uint8_t byte);

// Writes the distinct words of `text` into `out` (each followed by one
// space, NUL-terminated, at most `outSize` bytes) and their counts into
// `counts` (kMaxWords entries). `stopWords` holds `stopWordCount` entries
// of 16 UTF-16 characters, blank-padded. Answers the list's length.
int32_t parseAnsi(const uint8_t* text, uint32_t length, char* out, uint32_t outSize,
                  const char16_t* stopWords, uint16_t stopWordCount, uint16_t* counts);

// Index of the first case-insensitive match ("a"-"z" = "A"-"Z") of `needle`
// in buffer[start..end] (end inclusive), or -1.
int32_t hugeSearch(const uint8_t* buffer, uint32_t start, uint32_t end, std::string_view needle);

} // namespace tvx::kvscan::text
