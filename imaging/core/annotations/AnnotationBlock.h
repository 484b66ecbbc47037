#pragma once
// The annotation block: u16 total length, "ANNO", version byte 1, a zero
// byte, i16 entry count, then the entries {u16 size (12-byte header
// included), u16 kind, i16 left, top, right, bottom, kind data}.

#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tvx::kvscan::anno {

inline constexpr std::size_t kHeaderBytes = 10;
inline constexpr std::size_t kEntryHeaderBytes = 12;

inline constexpr uint16_t kLine = 7;
inline constexpr uint16_t kLineLike = 14;
inline constexpr uint16_t kPixelEdit = 17;
inline constexpr uint16_t kText = 18;
inline constexpr uint16_t kPolyline = 19;

// Smallest entry size a kind needs for the data the core reads.
std::size_t minimumEntrySize(uint16_t kind);

// True when the block's length field, magic, entry count and every entry
// fit the `available` bytes: no entry of size 0 or smaller than its kind
// needs, none past the block's length, a count that is not negative.
bool isValidBlock(const uint8_t* block, std::size_t available);

// Calls fn(entry pointer, entry size) for every entry of a block that holds
// `available` bytes; the walk stops at the first entry that does not fit,
// so a damaged block is never read past its end.
template <typename Fn> void forEachEntry(uint8_t* block, std::size_t available, Fn fn) {
    if (block == nullptr || available < kHeaderBytes) {
        return;
    }
    const std::size_t length = std::min<std::size_t>(tvx::le::u16(block), available);
    const int16_t count = tvx::le::i16(block + 8);
    std::size_t at = kHeaderBytes;
    for (int i = 0; i < count && at + kEntryHeaderBytes <= length; ++i) {
        uint8_t* e = block + at;
        const std::size_t size = tvx::le::u16(e);
        if (size < kEntryHeaderBytes || size > length - at) {
            return;
        }
        fn(e, size);
        at += size;
    }
}

} // namespace tvx::kvscan::anno
