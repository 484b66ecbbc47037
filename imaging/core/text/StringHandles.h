#pragma once
// Text held in byte strings and in global memory handles, for callers that
// pass text by handle, and a guarded byte read.

#include <cstdint>

namespace tvx::kvscan::text {

// Length of a byte string in bytes.
uint32_t byteStringLength(const char* bstr);
// A new registered handle of `length` + 1 zero-filled bytes holding the
// bytes and a NUL; 0 for a negative length or when memory runs out.
uint32_t stringToHandle(const char* bytes, int16_t length);
// A new byte string of the handle's bytes up to the first NUL; the handle
// is freed in every case. Null for a number that is not a live handle.
char* handleToString(uint32_t handle);
// The byte at `address`, or 65535 unless the address lies inside memory
// the library has handed out.
uint16_t peekByte(const void* address);

} // namespace tvx::kvscan::text
