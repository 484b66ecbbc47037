#pragma once
// Building TIFF directories of page files in byte buffers, field by field,
// little-endian. Offsets are those of the file.

#include "platform/bytes/LittleEndian.h"

#include <cstdint>

namespace tvx::kvscan::tiff {

inline constexpr uint16_t kAscii = 2;
inline constexpr uint16_t kShort = 3;
inline constexpr uint16_t kLong = 4;
inline constexpr uint16_t kRational = 5;

// Writes directory entries one after another from `at` (the entry count is
// written by the caller or by begin()).
class DirectoryWriter {
  public:
    // `buffer` holds the directory at `at`; the count is written there.
    DirectoryWriter(uint8_t* buffer, uint16_t count) : p_(buffer + 2) { le::put16(buffer, count); }
    void entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        le::put16(p_, tag);
        le::put16(p_ + 2, type);
        le::put32(p_ + 4, count);
        if (type == kShort && count == 1) {
            le::put16(p_ + 8, value);
            le::put16(p_ + 10, 0);
        } else {
            le::put32(p_ + 8, value);
        }
        p_ += 12;
    }
    void shortValue(uint16_t tag, uint32_t value) { entry(tag, kShort, 1, value); }
    void longValue(uint16_t tag, uint32_t value) { entry(tag, kLong, 1, value); }
    // The next-directory offset that follows the last entry.
    void next(uint32_t offset) { le::put32(p_, offset); }

  private:
    uint8_t* p_;
};

inline void putRational(uint8_t* p, uint32_t numerator, uint32_t denominator) {
    le::put32(p, numerator);
    le::put32(p + 4, denominator);
}

inline void putHeader(uint8_t* p, bool finished) {
    p[0] = finished ? 'I' : 0xFF;
    p[1] = finished ? 'I' : 0xFF;
    le::put16(p + 2, 42);
    le::put32(p + 4, 8);
}

} // namespace tvx::kvscan::tiff
