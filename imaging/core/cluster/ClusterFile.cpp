/*
 * Finds the cluster belonging to a page path, follows its chain of index blocks to the page's
 * record, and appends new index blocks. A lookup turns the path into a cluster path and a number,
 * walks the blocks until one covers the number, then reads that number's entry and the record
 * header it points to. Nothing is cached: each lookup opens the cluster and starts at offset 0.
 * Results are 1 or negative codes, except that the block writer answers a file offset.
 */
#include "imaging/core/cluster/ClusterFile.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/memory/GlobalMemory.h"
#include "platform/bytes/LittleEndian.h"

#include <chrono>
#include <cstring>

namespace tvx::kvscan::cluster {

namespace {
bool isSeparator(char c) {
    return c == '\\' || c == '/';
}
} // namespace

uint32_t tickCount() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Both outputs stay untouched unless the whole path is accepted. The three folder names are
// skipped by length and not compared with the number: "/arc/00/01/23/00012345.TIF" gives
// "/arc/CLUSTER.CDX" and 12345.
int16_t ClusterPathOf(std::string& clusterPath, const char* pagePath, uint32_t& number) {
    if (pagePath == nullptr) {
        return rc::BadArgument;
    }
    std::size_t length = strnlen(pagePath, 257);
    // 21 is the length of "AA/BB/CC/AABBCCDD.TIF", the shortest path with all its folders. The
    // scan above stops at 257, enough to tell that a path is too long.
    if (length < 21 || length > 256) {
        return rc::BadArgument;
    }
    std::size_t nameStart = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (isSeparator(pagePath[i])) {
            nameStart = i + 1;
        }
    }
    // The name needs eight characters for the digits, and nine must precede it, or the subtraction
    // below would wrap.
    if (length - nameStart < 8 || nameStart < 9) {
        return rc::BadArgument;
    }
    uint32_t n = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        char c = pagePath[nameStart + i];
        if (c < '0' || c > '9') {
            return rc::BadArgument;
        }
        n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    number = n;
    clusterPath.assign(pagePath, nameStart - 9);
    clusterPath += "CLUSTER.CDX";
    return rc::Ok;
}

int16_t readIndexBlock(const OpenFile& file, uint64_t offset, uint8_t* block) {
    int64_t n = file.readAt(offset, block, kBlockReadBytes);
    if (n < 0) {
        return rc::SeekFailed;
    }
    if (n < static_cast<int64_t>(kBlockReadBytes)) {
        return rc::ReadFailed;
    }
    if (std::memcmp(block, "QBDX", 4) != 0) {
        return rc::BadFileStructure;
    }
    return rc::Ok;
}

// The outputs are written only after the record header has been accepted, so a failure leaves the
// caller's file, offset and size as they were.
int16_t LocateInCluster(const char* pagePath, OpenFile& file, uint64_t& dataOffset,
                        uint32_t& size) {
    std::string clusterPath;
    uint32_t number = 0;
    int16_t r = ClusterPathOf(clusterPath, pagePath, number);
    if (r != rc::Ok) {
        return r;
    }
    auto path = pathFromBytes(clusterPath.c_str());
    auto opened = openForReading(path);
    if (!opened) {
        opened = openForReadingExclusive(path);
    }
    if (!opened) {
        return rc::OpenFailed;
    }
    GlobalMemory buffer(kBlockBytes);
    if (!buffer) {
        return rc::NoMemory;
    }
    uint8_t* block = buffer.data();
    uint64_t blockOffset = 0;
    r = readIndexBlock(*opened, blockOffset, block);
    if (r != rc::Ok) {
        return r;
    }
    // Offsets 8 and 12 hold the first and last number the block covers, both inclusive, and 16 the
    // offset of the next block, 0 at the end of the chain.
    while (number < le::u32(block + 8) || number > le::u32(block + 12)) {
        uint64_t next = le::u32(block + 16);
        if (next == 0) {
            return rc::NotFound;
        }
        // Blocks are only ever appended behind each other, so a next block
        // that does not lie behind the whole current one is damage;
        // following it could loop, or step through the file byte by byte.
        if (next < blockOffset + kBlockBytes) {
            return rc::BadFileStructure;
        }
        blockOffset = next;
        r = readIndexBlock(*opened, blockOffset, block);
        if (r != rc::Ok) {
            return r;
        }
    }
    uint32_t index = number - le::u32(block + 8);
    // The block's own range comes from the file and may be wider than the entries read. Index
    // 32,758 is the last that fits: its four bytes end at 131,068.
    if (index >= kEntriesRead) {
        return rc::BadFileStructure;
    }
    uint32_t recordOffset = le::u32(block + kHeaderBytes + 4 * index);
    if (recordOffset == 0) {
        return rc::NotFound;
    }
    uint8_t header[kRecordHeaderBytes];
    int64_t n = opened->readAt(recordOffset, header, sizeof header);
    if (n < 0) {
        return rc::SeekFailed;
    }
    if (n < static_cast<int64_t>(sizeof header)) {
        return rc::ReadFailed;
    }
    uint16_t headerSize = le::u16(header + 4);
    if (std::memcmp(header, "IHDR", 4) != 0 || headerSize < kRecordHeaderBytes) {
        return rc::BadRecord;
    }
    // The data starts after the header length the record itself states, so a header longer than 32
    // bytes is stepped over. The size is passed on without comparing it with the cluster's end.
    dataOffset = static_cast<uint64_t>(recordOffset) + headerSize;
    size = le::u32(header + 12);
    opened->seek(dataOffset);
    file = std::move(*opened);
    return rc::Ok;
}

namespace {
// Zero bytes up to the next multiple of 16; the new end, or -1.
int64_t padToSixteen(OpenFile& file) {
    int64_t end = file.size();
    if (end < 0 || !file.seek(static_cast<uint64_t>(end))) {
        return -1;
    }
    static const uint8_t zeros[16] = {};
    // The outer remainder turns 16 into 0 for an end already aligned. An end of 132,105 is 9 past
    // a multiple and gets 7 bytes.
    auto pad = static_cast<std::size_t>((16 - end % 16) % 16);
    if (pad != 0 && !file.write(zeros, pad)) {
        return -2;
    }
    return end + static_cast<int64_t>(pad);
}
} // namespace

// The new block is not linked here: the caller has to store the returned offset in the preceding
// block. In an empty file that offset is 0, so only negative values mean failure.
int64_t WriteClusterIndexBlock(OpenFile& cluster, uint32_t first, uint32_t last, uint32_t stamp) {
    GlobalMemory buffer(kBlockBytes);
    if (!buffer) {
        return rc::NoMemory;
    }
    uint8_t* b = buffer.data();
    std::memcpy(b, "QBDX", 4);
    le::put16(b + 4, kHeaderBytes);
    le::put16(b + 6, 1);
    le::put32(b + 8, first);
    le::put32(b + 12, last);
    le::put32(b + 20, stamp);
    int64_t at = padToSixteen(cluster);
    if (at == -1) {
        return rc::SeekFailed;
    }
    // Links and entries are 32-bit offsets, so a block that would end beyond that range is
    // refused. The padding may already have been written by then.
    if (at < 0 || static_cast<uint64_t>(at) + kBlockBytes > UINT32_MAX) {
        return rc::WriteFailed;
    }
    if (!cluster.write(b, kBlockBytes)) {
        return rc::WriteFailed;
    }
    return at;
}

} // namespace tvx::kvscan::cluster
