// Adding a page file to a cluster and copying a stored page file out.

#include "imaging/core/cluster/ClusterCopy.h"

#include "imaging/core/cluster/ClusterFile.h"
#include "imaging/core/cluster/PageSource.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/memory/GlobalMemory.h"
#include "platform/bytes/LittleEndian.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace tvx::kvscan::cluster {

namespace {

// Appending takes the page number from the source file's name, opens or creates the cluster in the
// given directory, walks its chain of index blocks to the one that covers the number, writes a
// record at the end of the file and enters its offset in the index last. Extracting opens a stored
// page through the page source and copies it piece by piece into a new file. Both report failures
// as result codes.
bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The page-file number from the 8 characters after the last separator.
bool numberOfFile(const char* path, uint32_t& number) {
    // Only the first 4096 bytes are looked at, and whatever follows the eight digits is ignored:
    // "in/00000123.TIF" gives 123. Eight digits reach at most 99999999, so the 32-bit number
    // cannot overflow.
    std::size_t length = strnlen(path, 4096);
    if (length < 2) {
        return false;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (isSeparator(path[i])) {
            start = i + 1;
        }
    }
    if (length - start < 8) {
        return false;
    }
    number = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        char c = path[start + i];
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + static_cast<uint32_t>(c - '0');
    }
    return true;
}

// Opens the cluster for appending, creating it with its first index block
// when it does not exist yet. A cluster that exists but is busy is not
// touched: creating it anew would throw away every page it holds.
int16_t openClusterForAppend(const std::filesystem::path& path, OpenFile& out) {
    tvx::fileshare::OpenError error = tvx::fileshare::OpenError::None;
    // DenyAll matters because the append computes offsets from the file's end and index and then
    // writes by them; another writer in between would make them stale.
    auto file = tvx::fileshare::SharedFile::open(path, tvx::fileshare::Access::ReadWrite,
                                                 tvx::fileshare::Share::DenyAll,
                                                 tvx::fileshare::Disposition::OpenExisting, &error);
    if (file) {
        out = OpenFile(std::move(*file));
        return rc::Ok;
    }
    if (error != tvx::fileshare::OpenError::NotFound) {
        return rc::OpenFailed;
    }
    file = tvx::fileshare::SharedFile::open(path, tvx::fileshare::Access::ReadWrite,
                                            tvx::fileshare::Share::DenyAll,
                                            tvx::fileshare::Disposition::CreateNew, &error);
    if (!file) {
        return rc::CreateFailed;
    }
    out = OpenFile(std::move(*file));
    // The first block covers numbers from 0 and sits at offset 0, where appendToCluster starts its
    // walk.
    int64_t at = WriteClusterIndexBlock(out, 0, kNumbersPerBlock - 1, tickCount());
    if (at < 0) {
        return static_cast<int16_t>(at);
    }
    return out.seek(0) ? rc::Ok : rc::SeekFailed;
}

// Result codes pass straight through to the caller. A number that already has an entry is refused
// before the record is written.
int16_t appendToCluster(OpenFile& cluster, OpenFile& source, uint32_t number, uint32_t fileSize) {
    GlobalMemory buffer(kBlockBytes);
    if (!buffer) {
        return rc::NoMemory;
    }
    uint8_t* block = buffer.data();
    uint64_t blockOffset = 0;
    int16_t r = readIndexBlock(cluster, blockOffset, block);
    if (r != rc::Ok) {
        return r;
    }
    // Header fields used here: 8 first number, 12 last number, 16 offset of the next block (0 ends
    // the chain), 20 a value handed on to new blocks and records. A number far past the end makes
    // the loop add one block per pass until one covers it.
    while (number > le::u32(block + 12)) {
        uint64_t next = le::u32(block + 16);
        if (next == 0) {
            uint32_t first = le::u32(block + 12) + 1;
            int64_t at = WriteClusterIndexBlock(cluster, first, first + kNumbersPerBlock - 1,
                                                le::u32(block + 20));
            if (at < 0) {
                return static_cast<int16_t>(at);
            }
            // The old block is linked after the new one has been written, so a failure there
            // leaves the chain as it was. Rewriting just the header leaves the block's entries
            // alone.
            le::put32(block + 16, static_cast<uint32_t>(at));
            if (!cluster.writeAt(blockOffset, block, kHeaderBytes)) {
                return rc::WriteFailed;
            }
            next = static_cast<uint64_t>(at);
        } else if (next < blockOffset + kBlockBytes) {
            return rc::BadFileStructure; // a chain that loops back
        }
        // An existing link must point at least one block further on, so offsets keep growing and
        // the walk ends.
        blockOffset = next;
        r = readIndexBlock(cluster, blockOffset, block);
        if (r != rc::Ok) {
            return r;
        }
    }
    uint32_t first = le::u32(block + 8);
    // The lower bound is tested first because the unsigned subtraction would wrap; the upper one
    // keeps the lookup within the entries read.
    if (number < first || number - first >= kEntriesRead) {
        return rc::BadFileStructure;
    }
    // Entries are 4 bytes each, so number first + 3 lies 12 bytes behind the header.
    uint64_t entryAt = blockOffset + kHeaderBytes + 4ull * (number - first);
    if (le::u32(block + kHeaderBytes + 4 * (number - first)) != 0) {
        return rc::Refused; // stored already; entries are never changed
    }

    int64_t end = cluster.size();
    if (end < 0) {
        return rc::SeekFailed;
    }
    // Records start on multiples of 16: an end of 1000 gives 1008 with 8 zero bytes between, an
    // end of 1008 stays. At most 15 bytes of padding are needed.
    uint64_t recordAt = (static_cast<uint64_t>(end) + 15) / 16 * 16;
    if (recordAt + kRecordHeaderBytes + fileSize > UINT32_MAX) {
        return rc::WriteFailed; // offsets of the index are 32-bit
    }
    static const uint8_t zeros[16] = {};
    // Padding, header and page data follow one another from this position by sequential writes.
    cluster.seek(static_cast<uint64_t>(end));
    if (recordAt != static_cast<uint64_t>(end) &&
        !cluster.write(zeros, static_cast<std::size_t>(recordAt - static_cast<uint64_t>(end)))) {
        return rc::WriteFailed;
    }
    uint8_t header[kRecordHeaderBytes] = {};
    std::memcpy(header, "IHDR", 4);
    le::put16(header + 4, kRecordHeaderBytes);
    le::put16(header + 6, 1);
    le::put32(header + 8, number);
    le::put32(header + 12, fileSize);
    le::put32(header + 16, static_cast<uint32_t>(recordAt));
    le::put32(header + 20, le::u32(block + 20));
    le::put32(header + 24, tickCount());
    if (!cluster.write(header, sizeof header)) {
        return rc::WriteFailed;
    }
    constexpr std::size_t kPiece = 65534;
    GlobalMemory copy(kPiece);
    if (!copy) {
        return rc::NoMemory;
    }
    // A source of 150000 bytes goes over in pieces of 65534, 65534 and 18932. A short read means
    // the file no longer has the size noted in the header, and ends the append.
    for (uint32_t done = 0; done < fileSize;) {
        auto want = static_cast<std::size_t>(std::min<uint64_t>(kPiece, fileSize - done));
        int64_t got = source.readAt(done, copy.data(), want);
        if (got != static_cast<int64_t>(want)) {
            return rc::ReadFailed;
        }
        if (!cluster.write(copy.data(), want)) {
            return rc::WriteFailed;
        }
        done += static_cast<uint32_t>(want);
    }
    // The entry is written last: if the copy fails earlier, the number stays free and the index
    // does not point at an incomplete record.
    uint8_t entry[4];
    le::put32(entry, static_cast<uint32_t>(recordAt));
    return cluster.writeAt(entryAt, entry, 4) ? rc::Ok : rc::WriteFailed;
}

} // namespace

// Number, source, size and directory are checked before the cluster is opened, so bad arguments do
// not create one. An empty directory means the current one.
int16_t appendPageFile(const char* directory, const char* filePath) {
    uint32_t number = 0;
    if (directory == nullptr || filePath == nullptr || !numberOfFile(filePath, number)) {
        return rc::BadArgument;
    }
    auto source = openForReading(pathFromBytes(filePath));
    if (!source) {
        return rc::OpenFailed;
    }
    int64_t size = source->size();
    if (size < 0) {
        return rc::SeekFailed;
    }
    // The record header and the index hold 32-bit values.
    if (size > UINT32_MAX) {
        return rc::BadArgument;
    }
    // Reading up to 101 characters is enough to tell a length of 100, which is accepted, from a
    // longer one.
    std::size_t dirLength = strnlen(directory, 101);
    if (dirLength > 100) {
        return rc::BadArgument;
    }
    std::string clusterPath(directory, dirLength);
    if (!clusterPath.empty() && !isSeparator(clusterPath.back())) {
        clusterPath += '/';
    }
    clusterPath += "CLUSTER.CDX";
    OpenFile cluster;
    int16_t r = openClusterForAppend(pathFromBytes(clusterPath.c_str()), cluster);
    if (r != rc::Ok) {
        return r;
    }
    return appendToCluster(cluster, *source, number, static_cast<uint32_t>(size));
}

int16_t extractPageFile(const char* storedPath, const char* targetPath) {
    if (storedPath == nullptr || targetPath == nullptr) {
        return rc::BadArgument;
    }
    int16_t error = rc::OpenFailed;
    auto source = openPageForReading(storedPath, &error);
    if (!source) {
        return error;
    }
    // An empty page is refused before the target file is created.
    if (source->size() == 0) {
        return rc::SeekFailed;
    }
    auto targetName = pathFromBytes(targetPath);
    auto target = createFile(targetName);
    if (!target) {
        return rc::CreateFailed;
    }
    // From here failures are collected in result instead of returned, so that the target is closed
    // and removed below.
    int16_t result = rc::Ok;
    constexpr std::size_t kPiece = 32768;
    GlobalMemory copy(kPiece);
    if (!copy) {
        result = rc::NoMemory;
    }
    for (uint64_t done = 0; result == rc::Ok && done < source->size();) {
        auto want = static_cast<std::size_t>(std::min<uint64_t>(kPiece, source->size() - done));
        if (source->readAt(done, copy.data(), want) != static_cast<int64_t>(want)) {
            result = rc::ReadFailed;
        } else if (!target->write(copy.data(), want)) {
            result = rc::WriteFailed;
        }
        done += want;
    }
    // Closed before the removal, as some platforms refuse to delete an open file.
    target->close();
    if (result != rc::Ok) {
        // A half-copied page must not pass for the stored one.
        std::error_code ignored;
        // The overload with an error code does not throw, so the caller gets the copy's own
        // failure.
        std::filesystem::remove(targetName, ignored);
    }
    return result;
}

} // namespace tvx::kvscan::cluster
