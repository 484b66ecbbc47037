/*
 * Converts page index records between the fixed-width form and the packed form with NUL-terminated
 * texts. Packing trims the texts, puts a version byte after the first and copies the tail
 * unchanged; unpacking follows the same order and pads the texts with blanks again. Both
 * directions insist on "_KV" in the identification.
 */
#include "imaging/core/extradata/IndexRecord.h"

#include "imaging/core/common/ResultCodes.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tvx::kvscan {

namespace {
// The first 255 bytes of a fixed text without trailing NULs and blanks.
std::size_t trimmedLength(const uint8_t* text) {
    // Starts at 255 of the 256 bytes, which leaves room for the terminator in the packed form.
    std::size_t n = 255;
    while (n > 0 && (text[n - 1] == 0 || text[n - 1] == ' ')) {
        --n;
    }
    return n;
}

bool containsKv(const uint8_t* text, std::size_t n) {
    return std::string_view(reinterpret_cast<const char*>(text), n).find("_KV") !=
           std::string_view::npos;
}

// A NUL-terminated text of the packed form: its length (at most 255) and
// the bytes it takes including the terminator. A text without a NUL within
// 256 bytes is cut to 255 bytes and takes 256.
struct PackedText {
    std::size_t length;
    std::size_t taken;
};
PackedText packedText(const uint8_t* p, std::size_t available) {
    std::size_t limit = std::min<std::size_t>(available, kIndexTextBytes);
    const void* nul = std::memchr(p, 0, limit);
    if (nul != nullptr) {
        auto n = static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - p);
        return {std::min<std::size_t>(n, 255), n + 1};
    }
    // `taken` is 256 even when fewer bytes are available; that moves the position past `size`,
    // where UnpackIndexData's checks report the early end.
    return {std::min<std::size_t>(limit, 255), kIndexTextBytes};
}
} // namespace

int PackIndexData(uint8_t* out, const uint8_t* record) {
    std::memset(out, 0, kIndexRecordBytes);
    std::size_t n = trimmedLength(record);
    if (n == 0 || !containsKv(record, n)) {
        return rc::BadArgument;
    }
    std::size_t at = 0;
    std::memcpy(out, record, n);
    at = n;
    out[at++] = 0;
    out[at++] = 2;
    for (std::size_t f = 0; f < kIndexFieldCount; ++f) {
        const uint8_t* field = record + kIndexTextBytes * (f + 1);
        std::size_t len = trimmedLength(field);
        std::memcpy(out + at, field, len);
        at += len;
        out[at++] = 0;
    }
    std::memcpy(out + at, record + kIndexTailOffset, kIndexTailBytes);
    // At most 255 + 2 + 5 * 256 + 56 = 1,593 bytes.
    return static_cast<int>(at + kIndexTailBytes);
}

int16_t UnpackIndexData(uint8_t* record, const uint8_t* packed, std::size_t size) {
    if (size == 0 || packed[0] == 0) {
        return rc::NotFound;
    }
    PackedText ident = packedText(packed, size);
    if (!containsKv(packed, ident.length)) {
        return rc::NotFound;
    }
    std::size_t at = ident.taken;
    if (at >= size) {
        return rc::BadExtraData;
    }
    uint8_t version = packed[at++];
    if (version != 1 && version != 2) {
        return rc::BadRecord;
    }
    // Blanks the six texts, 6 * 256 = 1,536 bytes, so shorter ones end up padded. From here on the
    // record is changed even if the call then fails.
    std::memset(record, ' ', kIndexTailOffset);
    std::memcpy(record, packed, ident.length);
    for (std::size_t f = 0; f < kIndexFieldCount; ++f) {
        if (at >= size) {
            return rc::BadExtraData;
        }
        PackedText field = packedText(packed + at, size - at);
        std::memcpy(record + kIndexTextBytes * (f + 1), packed + at, field.length);
        at += field.taken;
    }
    // `at > size` is tested first, because `size - at` would otherwise wrap to a huge value.
    if (at > size || size - at < kIndexTailBytes) {
        return rc::BadExtraData;
    }
    std::memcpy(record + kIndexTailOffset, packed + at, kIndexTailBytes);
    // For version 1 these two bytes are cleared, whatever the packed tail held there.
    if (version == 1) {
        record[kIndexSideOffset] = 0;
        record[kIndexSideOffset + 1] = 0;
    }
    return rc::Ok;
}

} // namespace tvx::kvscan
