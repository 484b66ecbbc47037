// Coding the page's full-resolution bitonal mask: JBIG (scheme 34690, with
// the scrambling step over the coded stream) or CCITT Group 4 (scheme 4, one
// strip coded by the TIFF library).
#pragma once

#include "codec/core/Allocator.h"
#include "codec/core/ByteWriter.h"
#include "codec/include/pvcodec.h"

#include <cstddef>
#include <cstdint>

namespace pvc {

// Largest decoded mask plane the readers accept; larger geometry is refused
// as bad data before anything is allocated.
inline constexpr uint64_t kMaxMaskPlaneBytes = 256ull * 1024 * 1024;

inline uint64_t maskRowBytes(uint32_t width) {
    return (static_cast<uint64_t>(width) + 7) / 8;
}

// The plane: rows of (width + 7) / 8 bytes, a 0 bit is a mask pixel.
int maskWriteJbig(const uint8_t* plane, uint32_t width, uint32_t height, uint32_t resolution,
                  ByteWriter& out);
int maskWriteGroup4(const Allocator& allocator, const uint8_t* plane, uint32_t width,
                    uint32_t height, uint32_t resolution, uint16_t photometric, ByteWriter& out);

// Decodes a JBIG mask stream into `mask` (a 1 bit is black). -13 when the
// stream does not decode to exactly the page's geometry.
int maskReadJbig(const Allocator& allocator, const uint8_t* stream, size_t count, uint32_t width,
                 uint32_t height, uint32_t resolution, Block& mask);

struct AbortPoll {
    IPV_AbortFn fn = nullptr;
    void* user = nullptr;
    bool stop() const { return fn != nullptr && fn(user) != 0; }
};

// Decodes the first directory of a TIFF held in memory as a Group 4 (or other
// CCITT) bitonal image into `mask`, starting at `row` (kept across an abort).
// `invert` turns rows whose 0 bits are black into rows whose 1 bits are.
int maskReadCcitt(const uint8_t* tiff, size_t count, uint32_t width, uint32_t height, bool invert,
                  const AbortPoll& abort, Block& mask, uint32_t& row);

} // namespace pvc
