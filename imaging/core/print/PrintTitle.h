#pragma once
// The document name of the print jobs the library starts.

#include <string>

namespace tvx::kvscan {

// At most 31 bytes, as the caller set it with KVSetPrintTitle.
const std::string& printTitle();

} // namespace tvx::kvscan
