#pragma once
// Code page 1252, the archive's own, without loss: the five bytes the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control
// characters of the same number, as the desktop platform maps them, so every
// byte string converts to Unicode and back byte for byte.
//
// Letter case as the code page knows it: a-z, the accented Latin letters
// à-þ (not ß, which has no capital here) and the four it adds (š, œ, ž, ÿ).
// Profile files compare their names this way, the databases their text.

#include <optional>
#include <string>
#include <string_view>

namespace tvx::codepage {

// The Unicode code point of a 1252 byte.
char32_t codePointOf1252(unsigned char byte);
// The 1252 byte of a code point, or nothing when the code page lacks it.
std::optional<unsigned char> byteOf1252(char32_t codePoint);

// Upper and lower case of a character; characters without a case in code
// page 1252 (and those outside it) come back unchanged.
char32_t upperOf1252(char32_t codePoint);
char32_t lowerOf1252(char32_t codePoint);

// The same on bytes of the code page.
unsigned char upperByte1252(unsigned char byte);
std::string toUpper1252(std::string_view bytes);
bool equalsIgnoreCase1252(std::string_view a, std::string_view b);

} // namespace tvx::codepage
