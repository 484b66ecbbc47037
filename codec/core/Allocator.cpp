/*
 * Supplies the default malloc-based callbacks and the wrappers through which Block gets, grows and
 * frees its memory. Allocator calls whichever callbacks are installed and turns a null block
 * reported as success into kErrNoMemory; Block adds ownership, zero filling and the size.
 */
#include "codec/core/Allocator.h"

#include "codec/Result.h"

#include <cstdlib>

namespace pvc {

int defaultAlloc(void** block, size_t count, size_t size, void* /*user*/) {
    if (block == nullptr) {
        return kErrNullPointer;
    }
    size_t bytes = count * size;
    // Dividing back detects a product that wrapped around size_t.
    if (size != 0 && bytes / size != count) {
        *block = nullptr;
        return kErrNoMemory;
    }
    *block = std::malloc(bytes == 0 ? 1 : bytes);
    return *block == nullptr ? kErrNoMemory : kOk;
}

int defaultRealloc(void** block, size_t count, size_t size, void* /*user*/) {
    if (block == nullptr) {
        return kErrNullPointer;
    }
    size_t bytes = count * size;
    if (size != 0 && bytes / size != count) {
        return kErrNoMemory;
    }
    // A size of 0 asks for one byte, since realloc with 0 may free the block and return null. On
    // failure the old block stays valid.
    void* grown = std::realloc(*block, bytes == 0 ? 1 : bytes);
    if (grown == nullptr) {
        return kErrNoMemory;
    }
    *block = grown;
    return kOk;
}

int defaultFree(void* block, void* /*user*/) {
    std::free(block);
    return kOk;
}

int Allocator::allocate(void** block, size_t bytes) const {
    *block = nullptr;
    int rc = alloc(block, 1, bytes, user);
    if (rc != 0) {
        *block = nullptr;
        return rc;
    }
    return *block == nullptr ? kErrNoMemory : kOk;
}

// Works on a copy of the pointer, so the caller still holds its old block after a failure.
int Allocator::reallocate(void** block, size_t bytes) const {
    void* moved = *block;
    int rc = realloc(&moved, 1, bytes, user);
    if (rc != 0) {
        return rc;
    }
    if (moved == nullptr) {
        return kErrNoMemory;
    }
    *block = moved;
    return kOk;
}

void Allocator::release(void* block) const {
    if (block != nullptr) {
        free(block, user);
    }
}

// The old block is released first, so a failure leaves this Block empty.
int Block::allocate(size_t bytes) {
    reset();
    void* p = nullptr;
    int rc = allocator_->allocate(&p, bytes);
    if (rc != 0) {
        return rc;
    }
    data_ = static_cast<uint8_t*>(p);
    size_ = bytes;
    std::memset(data_, 0, size_);
    return kOk;
}

// Unlike allocate, a failed resize of an existing block keeps its contents and size.
int Block::resize(size_t bytes) {
    if (data_ == nullptr) {
        return allocate(bytes);
    }
    void* p = data_;
    int rc = allocator_->reallocate(&p, bytes);
    if (rc != 0) {
        return rc;
    }
    data_ = static_cast<uint8_t*>(p);
    if (bytes > size_) {
        std::memset(data_ + size_, 0, bytes - size_);
    }
    size_ = bytes;
    return kOk;
}

void Block::reset() {
    if (data_ != nullptr && allocator_ != nullptr) {
        allocator_->release(data_);
    }
    data_ = nullptr;
    size_ = 0;
}

} // namespace pvc
