// The two handle kinds. A handle is one block from the caller's allocate
// callback whose first four bytes are its magic; every entry point checks
// them before anything else.
#pragma once

#include "codec/compress/CompressProps.h"
#include "codec/compress/Pipeline.h"
#include "codec/core/Allocator.h"
#include "codec/decompress/Decoder.h"
#include "codec/include/pvcodec.h"

#include <cstring>
#include <new>

inline constexpr char kCompressMagic[4] = {'C', 'O', 'M', 'P'};
inline constexpr char kDecompressMagic[4] = {'D', 'E', 'C', 'O'};

struct IPV_CompressProcess {
    char magic[4];
    pvc::Allocator allocator;
    IPV_ReadFn read = nullptr;
    void* readUser = nullptr;
    IPV_WriteFn write = nullptr;
    void* writeUser = nullptr;
    pvc::CompressProps props{};
    bool append = false;
    bool started = false;
    bool failed = false;
    int channels = 1;
    pvc::Block pipelineBlock;
    pvc::Pipeline* pipeline = nullptr;

    explicit IPV_CompressProcess(const pvc::Allocator& a)
        : allocator(a), pipelineBlock(&allocator) {
        std::memcpy(magic, kCompressMagic, 4);
        props.reset();
    }
    ~IPV_CompressProcess() { releasePipeline(); }
    void releasePipeline() {
        if (pipeline != nullptr) {
            pipeline->~Pipeline();
            pipeline = nullptr;
        }
        pipelineBlock.reset();
    }
};

namespace pvc {

template <class Handle> Handle* checkedHandle(Handle* h, const char (&magic)[4]) {
    if (h == nullptr || std::memcmp(h, magic, 4) != 0) {
        return nullptr;
    }
    return h;
}

// Creates a handle in one zero-filled block from the allocate callback.
template <class Handle> int createHandle(Handle** out, IPV_AllocFn alloc, void* user) {
    if (out == nullptr) {
        return kErrNullPointer;
    }
    *out = nullptr;
    Allocator allocator;
    if (alloc != nullptr) {
        allocator.alloc = alloc;
    }
    allocator.user = user;
    void* block = nullptr;
    int rc = allocator.allocate(&block, sizeof(Handle));
    if (rc != 0) {
        return rc;
    }
    std::memset(block, 0, sizeof(Handle));
    *out = new (block) Handle(allocator);
    return kOk;
}

// `allocator` is the one in force for the handle's memory, copied before the
// handle goes away.
template <class Handle> void destroyHandle(Handle* h, Allocator allocator) {
    std::memset(h->magic, 0, 4);
    h->~Handle();
    allocator.release(h);
}

} // namespace pvc
