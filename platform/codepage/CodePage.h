#pragma once
// Byte strings stay bytes inside the libraries, in the code page they were
// written in (1252 for Western texts, 932/950/936 for the Asian columns).
// Conversion happens only where text meets the user interface.

#include <optional>
#include <string>
#include <string_view>

namespace tvx::codepage {

// The code pages the system stores text in.
enum class CodePage : int {
    Western = 1252,
    Japanese = 932,           // Shift-JIS
    ChineseTraditional = 950, // Big5
    ChineseSimplified = 936,  // GBK
};

// True for a code page this layer can convert.
bool isSupported(int codePage);

// Converts bytes of `codePage` to UTF-8. Code page 1252 converts every byte
// (see Cp1252.h), so its text comes back byte for byte; in the double-byte
// code pages, bytes that have no mapping (for example user-defined areas)
// become U+FFFD. The conversion never fails for a supported code page.
// Returns std::nullopt for an unsupported one.
std::optional<std::string> toUtf8(std::string_view bytes, int codePage);

// Converts UTF-8 to bytes of `codePage`. Characters the code page cannot hold
// become '?'; `lossy` (when given) reports whether that happened. Invalid
// UTF-8 input is treated the same way. Returns std::nullopt for an
// unsupported code page.
std::optional<std::string> fromUtf8(std::string_view utf8, int codePage, bool* lossy = nullptr);

// The code page of a language column of the text table (language 1-9).
int codePageOfLanguage(int language);

} // namespace tvx::codepage
