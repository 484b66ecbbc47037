/*
 * Allocates, measures and frees byte strings whose pointer lies just past a hidden length prefix.
 */
#include "platform/bstr/BStr.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr size_t kPrefix = sizeof(uint32_t);
}

extern "C" char* tvx_bstr_alloc(const void* bytes, uint32_t length) {
    // The length is widened before the sum, so on a 64-bit system even the largest 32-bit length
    // does not wrap.
    auto* block = static_cast<char*>(std::malloc(kPrefix + size_t{length} + 1));
    if (block == nullptr) {
        return nullptr;
    }
    std::memcpy(block, &length, kPrefix);
    char* data = block + kPrefix;
    if (bytes != nullptr && length > 0) {
        std::memcpy(data, bytes, length);
    } else {
        std::memset(data, 0, length);
    }
    data[length] = '\0';
    return data;
}

extern "C" uint32_t tvx_bstr_len(const char* bstr) {
    if (bstr == nullptr) {
        return 0;
    }
    uint32_t length = 0;
    // Copied byte by byte, so the prefix needs no particular alignment.
    std::memcpy(&length, bstr - kPrefix, kPrefix);
    return length;
}

extern "C" void tvx_bstr_free(char* bstr) {
    if (bstr != nullptr) {
        // free needs the address malloc returned, which is the start of the prefix.
        std::free(bstr - kPrefix);
    }
}
