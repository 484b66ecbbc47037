/*
 * Converts a TIFF file in place by gathering patches, each a file offset with the converted bytes
 * that belong there. The walk starts at the header, follows the chain of directories, and reads
 * the values that lie outside their entries. Each number is read in the old order and stored in
 * the new one, while offsets keep their value, so nothing in the file moves. The patches are
 * written once the chain has ended without an error.
 */
#include "imaging/core/pagefile/ByteOrder.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/files/OpenFile.h"
#include "imaging/core/pagefile/TiffDirectory.h"
#include "platform/bytes/BigEndian.h"
#include "platform/bytes/LittleEndian.h"

#include <unordered_set>
#include <vector>

namespace tvx::kvscan {

namespace {
// Read size for one directory, which also limits its entries: 170 need 2 + 12 * 170 + 4 = 2046
// bytes and fit, 171 need 2058 and are refused.
constexpr std::size_t kDirectoryBytes = 2048;
constexpr uint32_t kMaxValueBytes = 64000;

// Bytes in the new order, and the place in the file they overwrite; the length is that of the old
// bytes.
struct Patch {
    uint64_t offset;
    std::vector<uint8_t> bytes;
};

using tiff::get16;
using tiff::get32;

void set16(uint8_t* p, uint32_t v, bool bigEndian) {
    if (bigEndian) {
        be::put16(p, static_cast<uint16_t>(v));
    } else {
        le::put16(p, v);
    }
}
void set32(uint8_t* p, uint32_t v, bool bigEndian) {
    if (bigEndian) {
        be::put32(p, v);
    } else {
        le::put32(p, v);
    }
}

// Rewrites `count` values of `type` in place from one order to the other.
void swapValues(uint8_t* p, uint16_t type, uint32_t count, bool fromBe) {
    uint32_t units = 0;
    uint32_t unitBytes = 0;
    // Signed types share a case with the unsigned ones, since only the order of the bytes changes
    // and not their meaning.
    switch (type) {
    case 3:
    case 8:
        units = count, unitBytes = 2;
        break;
    case 4:
    case 9:
        units = count, unitBytes = 4;
        break;
    // A rational is a pair of 32-bit numbers, so one value means two swaps of 4 bytes.
    case 5:
    case 10:
        units = 2 * count, unitBytes = 4;
        break;
    default:
        return;
    }
    for (uint32_t i = 0; i < units; ++i) {
        uint8_t* u = p + i * unitBytes;
        if (unitBytes == 2) {
            set16(u, get16(u, fromBe), !fromBe);
        } else {
            set32(u, get32(u, fromBe), !fromBe);
        }
    }
}
} // namespace

int16_t ConvertTiffByteOrder(const char* fileName, char order) {
    if (fileName == nullptr || (order != 'I' && order != 'M')) {
        return rc::BadArgument;
    }
    auto file = openForUpdate(pathFromBytes(fileName));
    if (!file) {
        return rc::OpenFailed;
    }
    uint8_t header[8];
    if (file->readAt(0, header, 8) < 8) {
        return rc::ReadFailed;
    }
    auto current = tiff::headerByteOrder(header, 8);
    if (!current) {
        return rc::Unsupported;
    }
    const bool fromBe = *current;
    const bool toBe = order == 'M';
    if (fromBe == toBe) {
        return rc::Ok;
    }

    // First everything is read and converted in memory; only a file that
    // converts as a whole is written, so a damaged file stays as it was.
    std::vector<Patch> patches;
    Patch head{0, std::vector<uint8_t>(header, header + 8)};
    head.bytes[0] = head.bytes[1] = static_cast<uint8_t>(order);
    // Taken from the local header, which keeps the old order; the copy in the patch is the one
    // being changed.
    uint32_t next = get32(header + 4, fromBe);
    set16(head.bytes.data() + 2, 42, toBe);
    set32(head.bytes.data() + 4, next, toBe);
    patches.push_back(std::move(head));

    std::unordered_set<uint32_t> visited;
    std::unordered_set<uint32_t> convertedValues; // a value two entries share turns once
    std::vector<uint8_t> dir(kDirectoryBytes);
    while (next != 0) {
        // An offset met before means the chain loops. Without this check the walk would not end.
        if (!visited.insert(next).second) {
            return rc::BadFileStructure;
        }
        int64_t n = file->readAt(next, dir.data(), dir.size());
        if (n < 0) {
            return rc::SeekFailed;
        }
        // A read shorter than the buffer is normal for a directory near the end of the file; only
        // the 2 bytes of the entry count must be there. Whether the rest fits is tested below.
        if (n < 2) {
            return rc::ReadFailed;
        }
        const uint16_t count = get16(dir.data(), fromBe);
        const std::size_t dirBytes = 2 + 12 * static_cast<std::size_t>(count) + 4;
        // This keeps the loop below inside the copied bytes, because the entry count comes from
        // the file.
        if (dirBytes > static_cast<std::size_t>(n)) {
            return rc::BadFileStructure;
        }
        Patch d{next, std::vector<uint8_t>(dir.begin(),
                                           dir.begin() + static_cast<std::ptrdiff_t>(dirBytes))};
        uint8_t* p = d.bytes.data();
        set16(p, count, toBe);
        for (uint16_t i = 0; i < count; ++i) {
            uint8_t* e = p + 2 + 12 * i;
            // The entry is converted in its own buffer, so each field has to be read in the old
            // order before it is overwritten. The locals then serve for the length and the swap.
            const uint16_t tag = get16(e, fromBe);
            const uint16_t type = get16(e + 2, fromBe);
            const uint32_t valueCount = get32(e + 4, fromBe);
            set16(e, tag, toBe);
            set16(e + 2, type, toBe);
            set32(e + 4, valueCount, toBe);
            // Multiplied in 64 bits, so a huge count cannot wrap round to a small length:
            // 0x80000000 values of 4 bytes would give 0 in 32 bits and pass the limit.
            const uint64_t length = static_cast<uint64_t>(valueCount) * tiff::typeSize(type);
            if (length > kMaxValueBytes) {
                return rc::ValueTooLarge;
            }
            // Up to 4 bytes the value sits in the entry itself, beyond that the field holds its
            // offset. Two 16-bit values stay inside, three take 6 bytes and lie elsewhere.
            if (length > 4) {
                const uint32_t at = get32(e + 8, fromBe);
                // The offset is turned for each entry, before the test for shared values can skip
                // the rest.
                set32(e + 8, at, toBe);
                if (!convertedValues.insert(at).second) {
                    continue;
                }
                Patch v{at, std::vector<uint8_t>(static_cast<std::size_t>(length))};
                int64_t got = file->readAt(at, v.bytes.data(), v.bytes.size());
                if (got != static_cast<int64_t>(length)) {
                    return got < 0 ? rc::SeekFailed : rc::ReadFailed;
                }
                swapValues(v.bytes.data(), type, valueCount, fromBe);
                patches.push_back(std::move(v));
            } else {
                // The field still holds the old order here. A single 16-bit value turns only the
                // first two of the four bytes.
                swapValues(e + 8, type, valueCount, fromBe);
            }
        }
        // The loop changed only the entries, so the link behind them is still in the old order and
        // must be read before it is set.
        next = get32(p + 2 + 12 * count, fromBe);
        set32(p + 2 + 12 * count, next, toBe);
        patches.push_back(std::move(d));
    }
    for (const Patch& patch : patches) {
        if (!file->writeAt(patch.offset, patch.bytes.data(), patch.bytes.size())) {
            return rc::WriteFailed;
        }
    }
    return rc::Ok;
}

} // namespace tvx::kvscan
