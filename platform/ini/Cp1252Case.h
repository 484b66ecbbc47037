#pragma once
// Case-insensitive comparison of byte strings in code page 1252, the way
// profile files compare section and key names: ASCII letters, the accented
// Latin letters and the few letters code page 1252 adds (Š, Œ, Ž, Ÿ) match
// their other case.

#include <string>
#include <string_view>

namespace tvx::ini {

// The upper-case byte of a code page 1252 byte.
unsigned char upperCp1252(unsigned char c);

bool equalsIgnoreCaseCp1252(std::string_view a, std::string_view b);

std::string toUpperCp1252(std::string_view text);

} // namespace tvx::ini
