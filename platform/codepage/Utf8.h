#pragma once
// Walking and writing UTF-8 one code point at a time.

#include <cstddef>
#include <string>
#include <string_view>

namespace tvx::codepage {

// Decodes one UTF-8 sequence at `pos` (which must be inside `s`) and
// advances `pos` past it. A broken sequence yields its first byte as a code
// point and advances by one, so decoding never stalls; `valid` (when given)
// is set to whether the sequence was whole.
char32_t decodeUtf8(std::string_view s, std::size_t& pos, bool* valid = nullptr);

void appendUtf8(std::string& out, char32_t codePoint);

} // namespace tvx::codepage
