// Writes a page's bytes through the caller's write callback at a running file
// position; any short write marks the writer failed.
#pragma once

#include "codec/include/pvcodec.h"

#include <cstddef>
#include <cstdint>

namespace pvc {

struct ByteWriter {
    IPV_WriteFn fn = nullptr;
    void* user = nullptr;
    uint32_t position = 0;
    bool failed = false;

    bool writeAt(uint32_t offset, const void* data, size_t count) {
        if (count == 0) {
            return true;
        }
        if (fn == nullptr || count > INT32_MAX ||
            static_cast<uint64_t>(offset) + count > UINT32_MAX) {
            failed = true;
            return false;
        }
        int32_t n = fn(data, offset, static_cast<int32_t>(count), user);
        if (n != static_cast<int32_t>(count)) {
            failed = true;
            return false;
        }
        return true;
    }
    bool append(const void* data, size_t count) {
        if (!writeAt(position, data, count)) {
            return false;
        }
        position += static_cast<uint32_t>(count);
        return true;
    }
};

} // namespace pvc
