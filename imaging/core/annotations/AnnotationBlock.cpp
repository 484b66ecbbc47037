/*
 * Checks an annotation block before it is used, first its header and then entry by entry, each
 * against the smallest size its kind needs.
 */
#include "imaging/core/annotations/AnnotationBlock.h"

#include "platform/bytes/LittleEndian.h"

#include <cstring>

namespace tvx::kvscan::anno {

std::size_t minimumEntrySize(uint16_t kind) {
    switch (kind) {
    case kPixelEdit:
        return 21; // anchors A and B and the moved flag
    case kText:
        return 14; // font height
    // Kinds without a case here pass with a bare header.
    default:
        return kEntryHeaderBytes;
    }
}

bool isValidBlock(const uint8_t* block, std::size_t available) {
    if (block == nullptr || available < kHeaderBytes) {
        return false;
    }
    std::size_t length = le::u16(block);
    if (length < kHeaderBytes || length > available || std::memcmp(block + 2, "ANNO", 4) != 0) {
        return false;
    }
    int count = le::i16(block + 8);
    if (count < 0) {
        return false;
    }
    std::size_t at = kHeaderBytes;
    for (int i = 0; i < count; ++i) {
        if (at + kEntryHeaderBytes > length) {
            return false;
        }
        std::size_t size = le::u16(block + at);
        uint16_t kind = le::u16(block + at + 2);
        // The subtraction cannot wrap, because the check above left at least a header's room.
        // Bytes after the last counted entry are accepted.
        if (size < minimumEntrySize(kind) || size > length - at) {
            return false;
        }
        at += size;
    }
    return true;
}

} // namespace tvx::kvscan::anno
