/*
 * Finds the extra-data block inside a TIFF page file, reads records from it and puts a changed
 * block back. Reading and writing take the same path: check the header, follow the directory chain
 * to the Software entry, load the block it points to and hand it to the block functions. The
 * reader accepts both byte orders, the writer one. An update writes the block before the directory
 * entry that describes it, and rewrites that entry only if length or position changed. The
 * remaining functions are thin layers over these two.
 */
#include "imaging/core/extradata/ExtraDataFile.h"

#include "imaging/core/common/LastResult.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/extradata/ExtraDataBlock.h"
#include "imaging/core/memory/GlobalMemory.h"
#include "imaging/core/pagefile/TiffDirectory.h"
#include "platform/bstr/BStr.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace tvx::kvscan::extra {

namespace {
constexpr uint16_t kSoftwareTag = 305;
constexpr uint16_t kDescriptionTag = 270;
// TIFF keeps a value of up to 4 bytes in the entry itself, so 5 is the smallest count whose entry
// holds a file offset, as BlockPlace needs.
constexpr uint32_t kMinSoftwareCount = 5;
// The old block is read up to the end of the file, at most this much.
constexpr std::size_t kOldBlockReadBytes = 65528;

struct BlockPlace {
    uint32_t offset = 0;
    uint32_t count = 0;
    uint64_t entryAt = 0; // file position of the Software entry
};

// Finds the Software entry from the second directory on. `checkPrivate`
// also refuses a second directory whose description names no private page.
int16_t findBlock(tiff::DirectoryChain& chain, bool checkPrivate, BlockPlace& place) {
    tiff::Directory dir;
    int16_t r;
    while ((r = chain.next(dir)) == rc::Ok) {
        if (chain.index() < 2) {
            continue;
        }
        if (checkPrivate && chain.index() == 2) {
            auto description = dir.find(kDescriptionTag);
            // A second directory without a description passes; only one that is present and names
            // no private page is refused.
            if (description && !tiff::namesPrivatePage(dir, *description)) {
                return rc::BadFileStructure;
            }
        }
        auto software = dir.find(kSoftwareTag);
        if (software && software->count >= kMinSoftwareCount) {
            place.offset = software->value;
            place.count = software->count;
            place.entryAt = dir.offset + software->at;
            return rc::Ok;
        }
    }
    // next() answers 0 at the end of the chain, which here means that no block was found; other
    // codes pass through.
    return r == 0 ? rc::NotFound : r;
}
} // namespace

int32_t ParseExtraData(const PageSource& page, uint8_t* out, char kind) {
    uint8_t header[8];
    if (page.readAt(0, header, sizeof header) < 8) {
        return rc::ReadFailed;
    }
    auto order = tiff::headerByteOrder(header, sizeof header);
    if (!order) {
        return rc::Unsupported;
    }
    tiff::DirectoryChain chain(
        [&page](uint64_t at, void* b, std::size_t n) { return page.readAt(at, b, n); }, *order,
        tiff::firstDirectoryOffset(header, *order));
    BlockPlace place;
    int16_t r = findBlock(chain, false, place);
    if (r != rc::Ok) {
        return r;
    }
    // A block is at most 65,535 bytes long; a larger count is not a block
    // this system wrote.
    if (place.count > kMaxBlockBytes) {
        return rc::BadExtraData;
    }
    GlobalMemory buffer(kBufferBytes);
    if (!buffer) {
        return rc::NoMemory;
    }
    uint8_t* block = buffer.data();
    int64_t n = page.readAt(place.offset, block, place.count);
    if (n < 0) {
        return rc::SeekFailed;
    }
    // The reader refuses a block cut off by the end of the file, while the writer goes on with the
    // bytes it got.
    if (n < static_cast<int64_t>(place.count)) {
        return rc::ReadFailed;
    }
    if (identificationEnd(block, place.count) < 0) {
        return rc::NotFound;
    }
    if (kind == kWholeBlock) {
        std::memcpy(out, block, place.count);
        return static_cast<int32_t>(place.count);
    }
    return decodeRecord(block, place.count, kind, out);
}

int32_t ReadExtraDataRecord(const char* pagePath, uint8_t* out, char kind) {
    int16_t error = rc::OpenFailed;
    auto page = openPageForReading(pagePath, &error);
    if (!page) {
        return error;
    }
    return ParseExtraData(*page, out, kind);
}

int16_t PutImageExtraData(const char* pagePath, const uint8_t* data, char kind,
                          std::size_t length) {
    if (pagePath == nullptr || data == nullptr || length > kMaxBlockBytes) {
        return rc::BadArgument;
    }
    GlobalMemory oldBuffer(kBufferBytes);
    GlobalMemory newBuffer(kBufferBytes);
    if (!oldBuffer || !newBuffer) {
        return rc::NoMemory;
    }
    auto file = openForUpdate(pathFromBytes(pagePath));
    if (!file) {
        return rc::OpenFailed;
    }
    uint8_t header[8];
    if (file->readAt(0, header, sizeof header) < 8) {
        return rc::ReadFailed;
    }
    auto order = tiff::headerByteOrder(header, sizeof header);
    // The entry is patched with little-endian writes below, so the other byte order is refused
    // before anything changes.
    if (!order || *order) {
        return rc::Unsupported;
    }
    OpenFile& f = *file;
    tiff::DirectoryChain chain(
        [&f](uint64_t at, void* b, std::size_t n) { return f.readAt(at, b, n); }, false,
        tiff::firstDirectoryOffset(header, false));
    BlockPlace place;
    int16_t r = findBlock(chain, true, place);
    // An update replaces an existing block and adds no Software entry, so a page without one
    // cannot be updated.
    if (r == rc::NotFound) {
        return rc::Unsupported;
    }
    if (r != rc::Ok) {
        return r;
    }
    int64_t fileSize = file->size();
    if (fileSize < 0) {
        return rc::SeekFailed;
    }

    const uint8_t* block = data;
    std::size_t blockLength = length;
    // Kind F stores `data` as it stands; other kinds are merged into the old block.
    if (kind != kWholeBlock) {
        int64_t n = file->readAt(place.offset, oldBuffer.data(), kOldBlockReadBytes);
        if (n < 0) {
            return rc::SeekFailed;
        }
        // The read may run on into whatever follows the block or stop early at the end of the
        // file, so the smaller of bytes read and the entry's count is used.
        std::size_t oldSize = std::min<std::size_t>(static_cast<std::size_t>(n), place.count);
        int32_t built = buildBlock(oldBuffer.data(), oldSize, data, length, kind, newBuffer.data());
        if (built < 0) {
            return static_cast<int16_t>(built);
        }
        block = newBuffer.data();
        blockLength = static_cast<std::size_t>(built);
    }

    // The block is rewritten in place when it fits its old room or ends the
    // file; a longer block followed by other data goes to the end of the
    // file, so that nothing behind it is overwritten.
    uint64_t oldEnd = static_cast<uint64_t>(place.offset) + place.count;
    // For a block at 1,000 with count 200, a new length of 180 stays in place, but 260 does so
    // only if the file ends at 1,200 or before. Kind F goes to the end of the file whatever its
    // length.
    bool inPlace = kind != kWholeBlock &&
                   (blockLength <= place.count || oldEnd >= static_cast<uint64_t>(fileSize));
    // Rounds up to an even offset, as TIFF asks for values: in a file of 1,001 bytes the block
    // goes to 1,002, and a zero byte at 1,001 fills the gap.
    uint64_t at = inPlace ? place.offset : (static_cast<uint64_t>(fileSize) + 1) / 2 * 2;
    if (!inPlace && at != static_cast<uint64_t>(fileSize)) {
        const uint8_t zero = 0;
        if (!file->writeAt(static_cast<uint64_t>(fileSize), &zero, 1)) {
            return rc::WriteFailed;
        }
    }
    // The entry keeps count and offset in 32 bits, so the block's end has to stay within that
    // range.
    if (at + blockLength > UINT32_MAX) {
        return rc::WriteFailed;
    }
    // Written before the entry, so when the block moves, a failure here leaves the entry pointing
    // at the old block.
    if (!file->writeAt(at, block, blockLength)) {
        return rc::WriteFailed;
    }
    if (blockLength != place.count || at != place.offset) {
        uint8_t field[8];
        le::put32(field, static_cast<uint32_t>(blockLength));
        le::put32(field + 4, static_cast<uint32_t>(at));
        // Tag and type take the entry's first 4 bytes, then come count and offset. A block that
        // stayed in place needs only its count rewritten, a moved one needs both.
        std::size_t bytes = at != place.offset ? 8 : 4;
        if (!file->writeAt(place.entryAt + 4, field, bytes)) {
            return rc::WriteFailed;
        }
    }
    return rc::Ok;
}

// The last-result word is reset at the start, so it speaks of this call alone, and each null
// return sets a code first.
char* GetExtraDataString(const char* pagePath, char kind) {
    setLastResult(rc::Ok);
    GlobalMemory buffer(kBufferBytes);
    if (!buffer) {
        setLastResult(rc::NoMemory);
        return nullptr;
    }
    int32_t r =
        pagePath == nullptr ? rc::BadArgument : ReadExtraDataRecord(pagePath, buffer.data(), kind);
    if (r != rc::Ok) {
        setLastResult(static_cast<int16_t>(r));
        return nullptr;
    }
    const uint8_t* rec = buffer.data();
    if (rec[5] != 1) {
        setLastResult(rc::BadExtraData);
        return nullptr;
    }
    // The length word counts the header, so a record of 26 gives a string of 20 bytes.
    std::size_t dataLength = le::u16(rec) - kRecordHeaderBytes;
    char* s = tvx_bstr_alloc(rec + kRecordHeaderBytes, static_cast<uint32_t>(dataLength));
    if (s == nullptr) {
        setLastResult(rc::NoMemory);
    }
    return s;
}

int16_t PutExtraDataRecord(const char* pagePath, const uint8_t* data, std::size_t length, char kind,
                           int coldKind) {
    if (length == 0 || data == nullptr) {
        return rc::BadArgument;
    }
    if (kind != kCold) {
        return PutImageExtraData(pagePath, data, kind, length);
    }
    if (length > kMaxBlockBytes) {
        return rc::BadArgument;
    }
    GlobalMemory buffer(length + 2);
    if (!buffer) {
        return rc::NoMemory;
    }
    buffer.data()[0] = 1;
    // Values other than 1 and 2 become 1, so this byte is never 0; copyColdText relies on that to
    // recognise the prefix.
    buffer.data()[1] = static_cast<uint8_t>(coldKind == 1 || coldKind == 2 ? coldKind : 1);
    std::memcpy(buffer.data() + 2, data, length);
    return PutImageExtraData(pagePath, buffer.data(), kind, length + 2);
}

} // namespace tvx::kvscan::extra
