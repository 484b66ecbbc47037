/*
 * Decodes single records out of an extra-data block in memory and rebuilds a block around a new
 * record. Both directions locate the identification and the version byte after it, then step
 * through version-3 records with the same bounds-checked walker. Decoding turns the encoding it
 * meets into a plain record of encoding 1, so callers deal with one form. Building codes the new
 * record first, measures what stays of the old block, and lays out the result once the total is
 * known to fit. No state outlives a call.
 */
#include "imaging/core/extradata/ExtraDataBlock.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/extradata/RunLength.h"
#include "imaging/core/extradata/Scramble.h"
#include "imaging/core/memory/GlobalMemory.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tvx::kvscan::extra {

namespace {
// The six common header bytes, a byte that must be 1, the scramble start byte, a zero word, the
// inner coding word and the data length word.
constexpr std::size_t kScrambledHeaderBytes = 14;
// Decoded data must still fit a record of 16-bit length.
constexpr std::size_t kMaxDataBytes = kMaxBlockBytes - kRecordHeaderBytes;

// One record of a version-3 block, checked against the block.
struct RecordView {
    std::size_t at = 0;
    // Counts the header too, so the next record starts at `at + length`.
    std::size_t length = 0;
    char kind = 0;
    uint8_t encoding = 0;
};

// Walks the records of a version-3 block from `at`. next() answers 1 with a
// record, 0 at the end of the list (a length of 0 or the block's end),
// kPastBlock for a record that runs past the block, or -506 for a record
// shorter than its own header.
constexpr int kPastBlock = -2;

// Borrows the block, which must outlive the walker. The position moves only when next() answers 1,
// so a call after the end or an error gives the same answer again.
class RecordWalker {
  public:
    RecordWalker(const uint8_t* block, std::size_t size, std::size_t at)
        : block_(block), size_(size), at_(at) {}
    int next(RecordView& r) {
        if (at_ + 2 > size_) {
            return 0;
        }
        std::size_t length = le::u16(block_ + at_);
        if (length == 0) {
            return 0;
        }
        // Tested before the header minimum, so a length of 5 with 3 bytes left counts as past the
        // block, not as too short. The subtraction cannot wrap, because at_ + 2 is known to be
        // within size_.
        if (length > size_ - at_) {
            return kPastBlock;
        }
        // Ensures that bytes 4 and 5 belong to the record before they are read.
        if (length < kRecordHeaderBytes) {
            return rc::BadExtraData;
        }
        r.at = at_;
        r.length = length;
        r.kind = static_cast<char>(block_[at_ + 4]);
        r.encoding = block_[at_ + 5];
        at_ += length;
        return 1;
    }

  private:
    const uint8_t* block_;
    std::size_t size_;
    std::size_t at_;
};

void putRecordHeader(uint8_t* p, std::size_t length, char kind, uint8_t encoding) {
    le::put16(p, static_cast<uint32_t>(length));
    le::put16(p + 2, 0);
    p[4] = static_cast<uint8_t>(kind);
    p[5] = encoding;
}

// The length must have passed RecordWalker, since encoding 1 subtracts the header size without
// testing it. On an error `dataLength` may already be set.
int16_t decodeBody(const uint8_t* rec, std::size_t length, uint8_t* data, std::size_t& dataLength) {
    const uint8_t encoding = rec[5];
    if (encoding == 1) {
        dataLength = length - kRecordHeaderBytes;
        std::memcpy(data, rec + kRecordHeaderBytes, dataLength);
        return rc::Ok;
    }
    if (encoding == 2) {
        if (length < 10 || rec[6] != 1) {
            return rc::BadExtraData;
        }
        dataLength = le::u16(rec + 8);
        // The length word can say up to 65,535, but the data is stored again behind a 6-byte
        // header, so more than 65,529 is refused before decoding.
        if (dataLength > kMaxDataBytes) {
            return rc::BadExtraData;
        }
        if (RleDecode(rec + 10, length - 10, data, dataLength) != dataLength) {
            return rc::RunLengthMismatch;
        }
        return rc::Ok;
    }
    if (encoding == 3) {
        if (length < kScrambledHeaderBytes || rec[6] != 1) {
            return rc::BadExtraData;
        }
        // Tells whether the scrambled bytes are run-length coded (1) or plain (0). Plain data
        // takes its size from the record length, and the length word at offset 12 is not
        // consulted.
        uint16_t inner = le::u16(rec + 10);
        std::size_t bodyLength = length - kScrambledHeaderBytes;
        if (inner == 0) {
            dataLength = bodyLength;
            std::memcpy(data, rec + kScrambledHeaderBytes, bodyLength);
            // buildBlock scrambles with the same call and start byte, so reading relies on a
            // second pass undoing the first.
            scrambleBytes(data, bodyLength, rec[7]);
            return rc::Ok;
        }
        if (inner != 1) {
            return rc::BadExtraData;
        }
        GlobalMemory code(bodyLength);
        if (!code) {
            return rc::NoMemory;
        }
        // Unscrambling works in place and the block is const, hence the copy. It must come before
        // expanding, the reverse of the order in buildBlock.
        std::memcpy(code.data(), rec + kScrambledHeaderBytes, bodyLength);
        scrambleBytes(code.data(), bodyLength, rec[7]);
        dataLength = le::u16(rec + 12);
        if (dataLength > kMaxDataBytes) {
            return rc::BadExtraData;
        }
        if (RleDecode(code.data(), bodyLength, data, dataLength) != dataLength) {
            return rc::RunLengthMismatch;
        }
        return rc::Ok;
    }
    return rc::BadExtraData;
}
} // namespace

// The text "AB_KV7" gives 6, which puts the version byte at 7.
int identificationEnd(const uint8_t* block, std::size_t size) {
    std::size_t limit = std::min<std::size_t>(size, 256);
    const void* nul = std::memchr(block, 0, limit);
    if (nul == nullptr) {
        return -1;
    }
    auto end = static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - block);
    std::string_view ident(reinterpret_cast<const char*>(block), end);
    return ident.find("_KV") == std::string_view::npos ? -1 : static_cast<int>(end);
}

int16_t decodeRecord(const uint8_t* block, std::size_t size, char kind, uint8_t* out) {
    int nul = identificationEnd(block, size);
    if (nul < 0) {
        return rc::NotFound;
    }
    auto versionAt = static_cast<std::size_t>(nul) + 1;
    if (versionAt >= size) {
        return rc::BadExtraData;
    }
    uint8_t version = block[versionAt];
    // Version 0 marks a page written without data: a block that holds no
    // records is answered as one of an unknown version.
    if (version == 0 || version > 3) {
        return rc::BadExtraData;
    }
    if (version != 3) {
        if (kind != kIndex) {
            return rc::NotFound;
        }
        if (size + kRecordHeaderBytes > kMaxBlockBytes) {
            return rc::BadExtraData;
        }
        putRecordHeader(out, size + kRecordHeaderBytes, kIndex, 1);
        std::memcpy(out + kRecordHeaderBytes, block, size);
        return rc::Ok;
    }
    RecordWalker walker(block, size, versionAt + 1);
    RecordView r;
    int step;
    while ((step = walker.next(r)) == 1) {
        if (r.kind != kind) {
            continue;
        }
        std::size_t dataLength = 0;
        // The body goes six bytes into `out` and the header follows, because the decoded length is
        // known only then. If the first record of the kind fails to decode, later ones are not
        // tried.
        int16_t result = decodeBody(block + r.at, r.length, out + kRecordHeaderBytes, dataLength);
        if (result != rc::Ok) {
            return result;
        }
        if (dataLength + kRecordHeaderBytes > kMaxBlockBytes) {
            return rc::BadExtraData;
        }
        putRecordHeader(out, dataLength + kRecordHeaderBytes, kind, 1);
        return rc::Ok;
    }
    // A record that runs past the block ends the walk there, as the block's
    // end does: the kind was not found (and nothing past the block is read).
    return step < 0 && step != kPastBlock ? static_cast<int16_t>(step) : rc::NotFound;
}

int32_t buildBlock(const uint8_t* old, std::size_t oldSize, const uint8_t* data, std::size_t length,
                   char kind, uint8_t* out) {
    int oldNul = identificationEnd(old, oldSize);
    if (oldNul < 0) {
        return rc::Refused;
    }
    const uint8_t* ident = old;
    std::size_t identLength = static_cast<std::size_t>(oldNul);
    // Index data starts with its own identification, which then replaces that of the block.
    if (kind == kIndex) {
        int nul = identificationEnd(data, length);
        if (nul < 0) {
            return rc::BadArgument;
        }
        ident = data;
        identLength = static_cast<std::size_t>(nul);
    }
    std::size_t oldVersionAt = static_cast<std::size_t>(oldNul) + 1;
    // A block that ends right after its identification counts as version 0; the walker then starts
    // beyond its size and finds nothing to keep.
    uint8_t oldVersion = oldVersionAt < oldSize ? old[oldVersionAt] : 0;

    // The new record, coded first so that the whole size is known before
    // anything is laid out.
    GlobalMemory recordBuffer(kBufferBytes + rleBound(length));
    if (!recordBuffer) {
        return rc::NoMemory;
    }
    uint8_t* record = recordBuffer.data();
    std::size_t recordLength = 0;
    if (kind == kCold) {
        GlobalMemory code(rleBound(length));
        if (!code) {
            return rc::NoMemory;
        }
        std::size_t codeLength = RleEncode(data, length, code.data());
        // Coding must save more than 4 bytes to be used: for 100 bytes of data a code of 95 is
        // taken, one of 96 is not.
        bool packed = codeLength != 0 && codeLength + 4 < length;
        const uint8_t* body = packed ? code.data() : data;
        std::size_t bodyLength = packed ? codeLength : length;
        recordLength = kScrambledHeaderBytes + bodyLength;
        if (recordLength > kMaxBlockBytes) {
            return rc::BadExtraData;
        }
        putRecordHeader(record, recordLength, kCold, 3);
        record[6] = 1;
        record[7] = kScrambleStartValue;
        le::put16(record + 8, 0);
        le::put16(record + 10, packed ? 1 : 0);
        le::put16(record + 12, static_cast<uint32_t>(length));
        std::memcpy(record + kScrambledHeaderBytes, body, bodyLength);
        scrambleBytes(record + kScrambledHeaderBytes, bodyLength, kScrambleStartValue);
    } else {
        recordLength = length + kRecordHeaderBytes;
        if (recordLength > kMaxBlockBytes) {
            return rc::BadExtraData;
        }
        putRecordHeader(record, recordLength, kind, 1);
        std::memcpy(record + kRecordHeaderBytes, data, length);
    }

    // Size of what the old block keeps.
    std::size_t kept = 0;
    bool oldAsIndexRecord = oldVersion == 1 || oldVersion == 2;
    if (oldAsIndexRecord) {
        if (kind != kIndex) {
            kept = oldSize + kRecordHeaderBytes;
        }
    } else {
        RecordWalker walker(old, oldSize, oldVersionAt + 1);
        RecordView r;
        int step;
        while ((step = walker.next(r)) == 1) {
            // Old records of this kind all drop out, duplicates included.
            kept += r.kind == kind ? 0 : r.length;
        }
        // Stricter than decodeRecord: a record running past the block is an error here too, since
        // rebuilding would lose it.
        if (step < 0) {
            return rc::BadExtraData;
        }
    }
    // With a 10-byte identification, one kept record of 106 bytes and 20 new bytes of kind O this
    // is 10 + 2 + 106 + 26 + 4 = 148.
    std::size_t total = identLength + 2 + kept + recordLength + 4;
    if (total > kMaxBlockBytes || (oldAsIndexRecord && kind != kIndex && kept > kMaxBlockBytes)) {
        return rc::BadExtraData;
    }

    std::size_t at = 0;
    std::memcpy(out, ident, identLength);
    at = identLength;
    out[at++] = 0;
    out[at++] = 3;
    if (oldAsIndexRecord) {
        if (kind != kIndex) {
            putRecordHeader(out + at, kept, kIndex, 1);
            std::memcpy(out + at + kRecordHeaderBytes, old, oldSize);
            at += kept;
        }
    } else {
        RecordWalker walker(old, oldSize, oldVersionAt + 1);
        RecordView r;
        // Repeats the measuring walk on unchanged input, so it copies exactly `kept` bytes and
        // needs no error test.
        while (walker.next(r) == 1) {
            if (r.kind != kind) {
                std::memcpy(out + at, old + r.at, r.length);
                at += r.length;
            }
        }
    }
    std::memcpy(out + at, record, recordLength);
    at += recordLength;
    std::memset(out + at, 0, 4);
    at += 4;
    return static_cast<int32_t>(at);
}

} // namespace tvx::kvscan::extra
