#pragma once
// Memory that crosses the exported interface as a number. Outside callers
// get a 32-bit handle, never an address, for blocks the library hands out
// (strings moved into global memory, scanned pages and their stream
// headers); every use looks the number up in this table first, so a stale,
// forged or freed handle is refused instead of being dereferenced. Address
// ranges the library has lent out (a slot's locked pixels) are recorded too,
// so a guarded byte read can check that an address lies inside one.

#include "imaging/core/memory/GlobalMemory.h"

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan {

// Takes ownership of `block` and answers its handle; 0 for a null block.
uint32_t registerBlock(GlobalHandle block);
// The block of a registered handle, null for any other number.
GlobalHandle registeredBlock(uint32_t handle);
// Removes the handle and hands its block back to the caller (null when the
// number is not registered).
GlobalHandle unregisterBlock(uint32_t handle);
// Removes the handle and frees its block; false for a number not registered.
bool freeRegisteredBlock(uint32_t handle);

// Records `bytes` readable bytes at `base` lent out under `owner` (a slot
// number, or any key the lender chooses); a second call with the same owner
// and base adds a lock. releaseRange drops one lock.
void registerRange(int owner, const void* base, std::size_t bytes);
void releaseRange(int owner, const void* base);
// Drops every range of an owner (a slot that is freed).
void releaseRanges(int owner);

// True when the byte at `address` lies inside a registered block or range.
bool isReadableAddress(const void* address);

} // namespace tvx::kvscan
