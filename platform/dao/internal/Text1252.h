#pragma once
// Code page 1252 <-> UTF-8 without loss: the five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) travel as the control characters of
// the same number, as the desktop platform maps them, so every byte string
// comes back byte for byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tvx::dao::internal {

// The Unicode code point of a 1252 byte.
char32_t codePointOf1252(unsigned char byte);
// The 1252 byte of a code point, or nothing when the code page lacks it.
std::optional<unsigned char> byteOf1252(char32_t codePoint);

std::string utf8From1252(std::string_view bytes);
// Characters that 1252 cannot hold become '?'.
std::string utf8To1252(std::string_view utf8);

// Decodes one UTF-8 sequence at `pos` and advances it; a broken sequence
// yields its first byte as a code point, so decoding never stalls.
char32_t decodeUtf8(std::string_view s, std::size_t& pos);
void appendUtf8(std::string& out, char32_t cp);

} // namespace tvx::dao::internal
