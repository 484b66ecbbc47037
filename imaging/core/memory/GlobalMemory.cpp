#include "imaging/core/memory/GlobalMemory.h"

#include <cstddef>
#include <cstdlib>

namespace tvx::kvscan {

// One calloc'ed piece: this header, then the bytes. calloc hands large
// blocks out as fresh zero pages, so a page-sized bitmap costs no memset.
struct GlobalBlock {
    alignas(std::max_align_t) std::size_t size;
};

namespace {
int g_failAfter = -1;

constexpr std::size_t headerBytes() {
    return (sizeof(GlobalBlock) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
           alignof(std::max_align_t);
}
} // namespace

GlobalHandle globalAlloc(std::size_t bytes) {
    if (g_failAfter == 0) {
        g_failAfter = -1;
        return nullptr;
    }
    if (g_failAfter > 0) {
        --g_failAfter;
    }
    if (bytes > (static_cast<std::size_t>(1) << 40)) {
        return nullptr;
    }
    void* raw = std::calloc(1, headerBytes() + (bytes == 0 ? 1 : bytes));
    if (raw == nullptr) {
        return nullptr;
    }
    auto* block = static_cast<GlobalBlock*>(raw);
    block->size = bytes;
    return block;
}

uint8_t* globalLock(GlobalHandle handle) {
    return handle == nullptr ? nullptr : reinterpret_cast<uint8_t*>(handle) + headerBytes();
}

std::size_t globalSize(GlobalHandle handle) {
    return handle == nullptr ? 0 : handle->size;
}

void globalFree(GlobalHandle handle) {
    std::free(handle);
}

void globalFailAfter(int successes) {
    g_failAfter = successes;
}

} // namespace tvx::kvscan
