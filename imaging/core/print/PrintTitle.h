#pragma once
// The document name of the print jobs the library starts.

#include <cstdint>
#include <string>

namespace tvx::kvscan {

// At most 31 bytes, as the caller set it.
const std::string& printTitle();
// Keeps the first 31 bytes of `title` (null clears it). Always 1.
int16_t setPrintTitle(const char* title);

} // namespace tvx::kvscan
