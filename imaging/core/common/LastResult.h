#pragma once
// The last-result word: operations that hand back a byte string cannot
// return a code, so they leave it here. The viewer shows it as
// InternalErrorNr and may also set it.

#include <cstdint>

namespace tvx::kvscan {

int16_t lastResult();
void setLastResult(int16_t code);

} // namespace tvx::kvscan
