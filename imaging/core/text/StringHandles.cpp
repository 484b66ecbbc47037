/*
 * Moves text between raw bytes, registered memory blocks and byte strings. stringToHandle leaves
 * the block to whoever holds the number; handleToString takes it back, copies the text and frees
 * it, so a handle converts once.
 */
#include "imaging/core/text/StringHandles.h"

#include "imaging/core/memory/SharedHandles.h"
#include "platform/bstr/BStr.h"

#include <cstring>

namespace tvx::kvscan::text {

uint32_t byteStringLength(const char* bstr) {
    return tvx_bstr_len(bstr);
}

uint32_t stringToHandle(const char* bytes, int16_t length) {
    if (length < 0 || (bytes == nullptr && length > 0)) {
        return 0;
    }
    GlobalHandle block = globalAlloc(static_cast<std::size_t>(length) + 1);
    if (block == nullptr) {
        return 0;
    }
    // bytes may be null when length is zero; the block then holds just its NUL.
    if (length > 0) {
        std::memcpy(globalLock(block), bytes, static_cast<std::size_t>(length));
    }
    const uint32_t handle = registerBlock(block);
    // Without a number nobody could release the block later, so it is freed here.
    if (handle == 0) {
        globalFree(block);
    }
    return handle;
}

char* handleToString(uint32_t handle) {
    GlobalHandle block = unregisterBlock(handle);
    if (block == nullptr) {
        return nullptr;
    }
    const auto* bytes = globalLock(block);
    const std::size_t size = globalSize(block);
    const void* nul = std::memchr(bytes, 0, size);
    // Without a NUL the text is the whole block.
    const std::size_t length =
        nul == nullptr ? size : static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - bytes);
    char* result = tvx_bstr_alloc(bytes, static_cast<uint32_t>(length));
    globalFree(block);
    return result;
}

uint16_t peekByte(const void* address) {
    if (address == nullptr || !isReadableAddress(address)) {
        // No byte can equal 65535, so a refusal differs from a zero byte.
        return 65535;
    }
    return *static_cast<const uint8_t*>(address);
}

} // namespace tvx::kvscan::text
