#pragma once
// Movable memory blocks that pass between the imaging core and the
// controls by handle: slot bitmaps, annotation blocks, index data, print
// texts. A handle stays valid until it is freed; locking yields the bytes.
// Blocks are zero-filled when allocated. Slot records hold bare handles
// because records are exchanged and cleared as plain data; code that owns a
// block only for the length of a call holds it in a GlobalMemory.

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan {

struct GlobalBlock; // opaque
using GlobalHandle = GlobalBlock*;

// A zero-filled block of `bytes` bytes; null when memory runs out.
GlobalHandle globalAlloc(std::size_t bytes);
// The block's bytes; null for a null handle.
uint8_t* globalLock(GlobalHandle handle);
// Usable size of the block; 0 for a null handle.
std::size_t globalSize(GlobalHandle handle);
// Frees the block; a null handle is ignored.
void globalFree(GlobalHandle handle);

// Makes the allocation after `successes` more succeed to fail, for tests of
// the out-of-memory paths; a negative value switches the fault off.
void globalFailAfter(int successes);

// Owner of one block for the length of a scope.
class GlobalMemory {
  public:
    GlobalMemory() = default;
    explicit GlobalMemory(std::size_t bytes) : handle_(globalAlloc(bytes)) {}
    ~GlobalMemory() { globalFree(handle_); }
    GlobalMemory(GlobalMemory&& other) noexcept : handle_(other.release()) {}
    GlobalMemory& operator=(GlobalMemory&& other) noexcept {
        if (this != &other) {
            globalFree(handle_);
            handle_ = other.release();
        }
        return *this;
    }
    GlobalMemory(const GlobalMemory&) = delete;
    GlobalMemory& operator=(const GlobalMemory&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    GlobalHandle get() const { return handle_; }
    uint8_t* data() const { return globalLock(handle_); }
    std::size_t size() const { return globalSize(handle_); }
    // Hands the block to a new owner (a slot record).
    GlobalHandle release() {
        GlobalHandle h = handle_;
        handle_ = nullptr;
        return h;
    }

  private:
    GlobalHandle handle_ = nullptr;
};

} // namespace tvx::kvscan
