#pragma once
// Reading the directory chain of a TIFF file the way the page-file code
// does: each directory is read as (up to) 1,024 bytes from its offset, and
// only entries that lie inside what was read are seen. Both byte orders are
// read. A chain that comes back to a directory already visited is cut.

#include "platform/bytes/BigEndian.h"
#include "platform/bytes/LittleEndian.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>

namespace tvx::kvscan::tiff {

inline constexpr std::size_t kDirectoryReadBytes = 1024;

// A field of a TIFF file in the file's byte order ("MM" is big-endian).
inline uint16_t get16(const uint8_t* p, bool bigEndian) {
    return bigEndian ? tvx::be::u16(p) : tvx::le::u16(p);
}
inline uint32_t get32(const uint8_t* p, bool bigEndian) {
    return bigEndian ? tvx::be::u32(p) : tvx::le::u32(p);
}

// Reads up to `count` bytes at `offset`; the number read or -1.
using ReadAt = std::function<int64_t(uint64_t offset, void* buffer, std::size_t count)>;

struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0; // offset, or the inline value (a SHORT in its first two bytes)
    std::size_t at = 0; // position of the entry inside the directory bytes
};

// The byte size of one value of a TIFF type; 0 for an unknown type.
uint32_t typeSize(uint16_t type);

struct Directory {
    uint64_t offset = 0;
    std::array<uint8_t, kDirectoryReadBytes> bytes{};
    std::size_t size = 0; // bytes read
    bool bigEndian = false;

    uint16_t declaredCount() const;
    // Entries that lie wholly inside the bytes read.
    int entryCount() const;
    Entry entry(int index) const;
    std::optional<Entry> find(uint16_t tag) const;
    // Offset of the next directory; 0 when it lies beyond the bytes read.
    uint32_t nextOffset() const;
};

// Byte order of a TIFF header: false "II", true "MM"; nullopt for anything
// that is not a TIFF header (42 in the right byte).
std::optional<bool> headerByteOrder(const uint8_t* header, std::size_t size);
uint32_t firstDirectoryOffset(const uint8_t* header, bool bigEndian);

class DirectoryChain {
  public:
    DirectoryChain(ReadAt read, bool bigEndian, uint32_t firstOffset)
        : read_(std::move(read)), bigEndian_(bigEndian), next_(firstOffset) {}
    // Reads the next directory into `dir`: 1, 0 at the end of the chain,
    // -103 when nothing could be read, -105 on a read error, -503 when the
    // chain loops.
    int16_t next(Directory& dir);
    int index() const { return index_; } // 1 for the first directory read

  private:
    ReadAt read_;
    bool bigEndian_;
    uint32_t next_;
    int index_ = 0;
    std::unordered_set<uint32_t> visited_;
};

// True when an ImageDescription entry of `dir` names one of the private
// pages (KV_FP1, KV_FP0, KV_FPS, KV_FPC): its count is above 4 and its
// text starts less than 502 bytes after the directory start.
bool namesPrivatePage(const Directory& dir, const Entry& description);

} // namespace tvx::kvscan::tiff
