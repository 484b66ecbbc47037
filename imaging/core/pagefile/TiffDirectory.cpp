/*
 * Reads TIFF directories from a fixed-size buffer and walks from one to the next.
 * DirectoryChain::next fills a Directory through the caller's read function, and the Directory's
 * methods then decode entries from those bytes in the file's byte order. The chain takes its next
 * offset from each directory it has read, so a directory must be read before the one after it can
 * be reached.
 */
#include "imaging/core/pagefile/TiffDirectory.h"

#include "imaging/core/common/ResultCodes.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tvx::kvscan::tiff {

uint32_t typeSize(uint16_t type) {
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1;
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
        return 4;
    case 5:
    case 10:
    case 12:
        return 8;
    default:
        return 0;
    }
}

uint16_t Directory::declaredCount() const {
    return size < 2 ? 0 : get16(bytes.data(), bigEndian);
}

int Directory::entryCount() const {
    if (size < 2) {
        return 0;
    }
    // A full read of 1,024 bytes has room for (1024 - 2) / 12 = 85 entries, whatever count the
    // file declares.
    std::size_t fit = (size - 2) / 12;
    return static_cast<int>(std::min<std::size_t>(declaredCount(), fit));
}

// Does no range check: `index` must be from 0 to entryCount() - 1.
Entry Directory::entry(int index) const {
    Entry e;
    e.at = 2 + 12 * static_cast<std::size_t>(index);
    const uint8_t* p = bytes.data() + e.at;
    e.tag = get16(p, bigEndian);
    e.type = get16(p + 2, bigEndian);
    e.count = get32(p + 4, bigEndian);
    // Inline shorts sit at the start of the value field. Big-endian 3 is stored as 00 03 00 00 and
    // would read as 196608 if taken as 32 bits.
    bool shortInline = (e.type == 3 || e.type == 8) && e.count <= 2;
    e.value = shortInline ? get16(p + 8, bigEndian) : get32(p + 8, bigEndian);
    return e;
}

std::optional<Entry> Directory::find(uint16_t tag) const {
    int n = entryCount();
    for (int i = 0; i < n; ++i) {
        Entry e = entry(i);
        if (e.tag == tag) {
            return e;
        }
    }
    return std::nullopt;
}

uint32_t Directory::nextOffset() const {
    // Uses the declared count, since the offset follows the last declared entry. With 84 entries
    // it lies at 1010 and is read; with 85 it would end at 1026, so the result is 0.
    std::size_t at = 2 + 12 * static_cast<std::size_t>(declaredCount());
    if (size < 2 || at + 4 > size) {
        return 0;
    }
    return get32(bytes.data() + at, bigEndian);
}

std::optional<bool> headerByteOrder(const uint8_t* header, std::size_t size) {
    if (size < 8) {
        return std::nullopt;
    }
    if (header[0] == 'I' && header[1] == 'I' && header[2] == 42 && header[3] == 0) {
        return false;
    }
    if (header[0] == 'M' && header[1] == 'M' && header[2] == 0 && header[3] == 42) {
        return true;
    }
    return std::nullopt;
}

uint32_t firstDirectoryOffset(const uint8_t* header, bool bigEndian) {
    return get32(header + 4, bigEndian);
}

int16_t DirectoryChain::next(Directory& dir) {
    if (next_ == 0) {
        return 0;
    }
    // Marked before reading, and next_ moves on only after success. A call repeated after a read
    // error therefore reports a bad structure, so stop at the first result other than 1.
    if (!visited_.insert(next_).second) {
        return rc::BadFileStructure;
    }
    dir.offset = next_;
    dir.bigEndian = bigEndian_;
    dir.bytes.fill(0);
    int64_t n = read_(next_, dir.bytes.data(), dir.bytes.size());
    if (n < 0) {
        return rc::SeekFailed;
    }
    if (n < 2) {
        return rc::ReadFailed;
    }
    dir.size = static_cast<std::size_t>(n);
    ++index_;
    next_ = dir.nextOffset();
    return rc::Ok;
}

bool namesPrivatePage(const Directory& dir, const Entry& description) {
    // Text of up to 4 bytes is stored inline and has no offset. Testing for a value below
    // dir.offset first keeps the subtraction from wrapping.
    if (description.count <= 4 || description.value < dir.offset ||
        description.value - dir.offset >= 502) {
        return false;
    }
    std::size_t start = static_cast<std::size_t>(description.value - dir.offset);
    // Cuts the text at the end of the bytes read: with size 300, start 296 and count 8, four bytes
    // are searched.
    std::size_t length =
        std::min<std::size_t>(description.count, dir.size - std::min(start, dir.size));
    std::string_view text(reinterpret_cast<const char*>(dir.bytes.data()) + start, length);
    for (std::string_view name : {"KV_FP1", "KV_FP0", "KV_FPS", "KV_FPC"}) {
        if (text.find(name) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace tvx::kvscan::tiff
