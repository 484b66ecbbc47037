/*
 * Gives the codec its memory from the C heap and its file access through PageOutput or PageInput
 * records passed as the user value. The memory callbacks answer 0 or -1, while the file callbacks
 * answer the number of bytes moved, with 0 for any failure. Writing also keeps track of the end of
 * data, and reading a stored page puts back the bytes that were changed after the codec wrote
 * them.
 */
#include "imaging/core/palvera/PvCallbacks.h"

#include "imaging/core/files/FileTable.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tvx::kvscan::palvera {

namespace {

bool blockBytes(std::size_t count, std::size_t size, std::size_t& bytes) {
    // Divides instead of multiplying, so that a product too large for std::size_t is caught before
    // it wraps to a small block.
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) {
        return false;
    }
    // Never 0 bytes: malloc and realloc may answer such a request with null, which would look like
    // a lack of memory.
    bytes = std::max<std::size_t>(count * size, 1);
    return true;
}

} // namespace

int PVAllocate(void** block, std::size_t count, std::size_t size, void* /*user*/) {
    std::size_t bytes = 0;
    if (block == nullptr || !blockBytes(count, size, bytes)) {
        return -1;
    }
    *block = std::malloc(bytes);
    return *block == nullptr ? -1 : 0;
}

int PVReallocate(void** block, std::size_t count, std::size_t size, void* /*user*/) {
    std::size_t bytes = 0;
    if (block == nullptr || !blockBytes(count, size, bytes)) {
        return -1;
    }
    // On failure the old block stays where it was, still owned by the codec.
    void* grown = std::realloc(*block, bytes);
    if (grown == nullptr) {
        return -1;
    }
    *block = grown;
    return 0;
}

int PVFree(void* block, void* /*user*/) {
    std::free(block);
    return 0;
}

CodecFile CodecFile::held(OpenFile& file) {
    CodecFile f;
    f.held_ = &file;
    return f;
}

CodecFile CodecFile::ofTable(int32_t handle) {
    CodecFile f;
    f.handle_ = handle;
    return f;
}

OpenFile* CodecFile::get() const {
    // A held file wins; otherwise the handle is looked up anew on each call, so no pointer to a
    // closed file is kept.
    return held_ != nullptr ? held_ : openFileOf(handle_);
}

int32_t PVWriteFile(const void* buffer, uint32_t offset, int32_t count, void* user) {
    auto* out = static_cast<PageOutput*>(user);
    OpenFile* file = out != nullptr ? out->file.get() : nullptr;
    if (file == nullptr || buffer == nullptr || count <= 0) {
        return 0;
    }
    if (!file->writeAt(offset, buffer, static_cast<std::size_t>(count))) {
        return 0;
    }
    const uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(count);
    // Only ever raised: after data up to 5000, a later write of 4 bytes at 8 leaves it at 5000. It
    // stops at the largest 32-bit value instead of wrapping.
    out->endOfData = static_cast<uint32_t>(
        std::min<uint64_t>(std::max<uint64_t>(out->endOfData, end), UINT32_MAX));
    return count;
}

int32_t PVReadFile(void* buffer, uint32_t offset, int32_t count, void* user) {
    auto* out = static_cast<PageOutput*>(user);
    OpenFile* file = out != nullptr ? out->file.get() : nullptr;
    if (file == nullptr || buffer == nullptr || count <= 0) {
        return 0;
    }
    const int64_t got = file->readAt(offset, buffer, static_cast<std::size_t>(count));
    return got < 0 ? 0 : static_cast<int32_t>(got);
}

int32_t PVReadPage(void* buffer, uint32_t offset, int32_t count, void* user) {
    const auto* in = static_cast<const PageInput*>(user);
    if (in == nullptr || in->page == nullptr || buffer == nullptr || count <= 0 ||
        offset >= in->dataSize) {
        return 0;
    }
    // With 1000 bytes of data, a read of 64 at offset 990 is cut to 10.
    const std::size_t want =
        std::min<uint64_t>(static_cast<uint64_t>(count), in->dataSize - offset);
    const int64_t got = in->page->readAt(in->pageStart + offset, buffer, want);
    if (got <= 0) {
        return 0;
    }
    // The recorded places count from the start of the page, so the page offset is passed and not
    // the position in the source.
    restoreCodecBytes(static_cast<uint8_t*>(buffer), offset, static_cast<std::size_t>(got),
                      in->restoration);
    return static_cast<int32_t>(got);
}

} // namespace tvx::kvscan::palvera
