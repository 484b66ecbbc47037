// The caller's memory callbacks and the blocks the codec draws from them.
// Every buffer of the codec is a Block, so that all memory passes through the
// allocate, reallocate and free callbacks that the caller installed.
#pragma once

#include "codec/include/pvcodec.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace pvc {

int defaultAlloc(void** block, size_t count, size_t size, void* user);
int defaultRealloc(void** block, size_t count, size_t size, void* user);
int defaultFree(void* block, void* user);

struct Allocator {
    IPV_AllocFn alloc = defaultAlloc;
    IPV_ReallocFn realloc = defaultRealloc;
    IPV_FreeFn free = defaultFree;
    void* user = nullptr;

    // 0 or the callback's own non-zero code; the block is left null on failure.
    int allocate(void** block, size_t bytes) const;
    int reallocate(void** block, size_t bytes) const;
    void release(void* block) const;
};

// One block of bytes owned through an Allocator. Moves, never copies.
class Block {
  public:
    Block() = default;
    explicit Block(const Allocator* allocator) : allocator_(allocator) {}
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    Block(Block&& other) noexcept { swap(other); }
    Block& operator=(Block&& other) noexcept {
        if (this != &other) {
            reset();
            swap(other);
        }
        return *this;
    }
    ~Block() { reset(); }

    void bind(const Allocator* allocator) { allocator_ = allocator; }
    const Allocator* allocator() const { return allocator_; }

    // Replaces the contents by a zero-filled block of `bytes`.
    int allocate(size_t bytes);
    // Grows or shrinks, keeping the leading contents; new bytes are zero.
    int resize(size_t bytes);
    void reset();
    void zero() {
        if (data_ != nullptr) {
            std::memset(data_, 0, size_);
        }
    }

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    template <class T> T* as() { return reinterpret_cast<T*>(data_); }
    template <class T> const T* as() const { return reinterpret_cast<const T*>(data_); }

  private:
    void swap(Block& other) noexcept {
        std::swap(allocator_, other.allocator_);
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
    }

    const Allocator* allocator_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Carves aligned areas out of one block: the MemorySize/Layout pairs of the
// analysis stages count with it first and then place their areas with it.
class Carver {
  public:
    explicit Carver(uint8_t* base = nullptr) : base_(base) {}
    template <class T> T* take(size_t count) {
        offset_ = (offset_ + alignof(T) - 1) / alignof(T) * alignof(T);
        T* p = base_ != nullptr ? reinterpret_cast<T*>(base_ + offset_) : nullptr;
        offset_ += count * sizeof(T);
        return p;
    }
    // A sub-block for another part's own layout, on a 16-byte boundary.
    uint8_t* takeBlock(size_t bytes) {
        offset_ = (offset_ + 15) / 16 * 16;
        uint8_t* p = base_ != nullptr ? base_ + offset_ : nullptr;
        offset_ += bytes;
        return p;
    }
    size_t used() const { return offset_ + 16; }

  private:
    uint8_t* base_;
    size_t offset_ = 0;
};

} // namespace pvc
