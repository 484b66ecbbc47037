// The getters and updaters of page-file extra data.

#include "imaging/core/extradata/PageExtraData.h"

#include "imaging/core/common/LastResult.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/extradata/ExtraDataBlock.h"
#include "imaging/core/extradata/ExtraDataFile.h"
#include "imaging/core/extradata/IndexRecord.h"
#include "imaging/core/memory/GlobalMemory.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bstr/BStr.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace tvx::kvscan::extra {

namespace {
constexpr std::size_t kMaxOcrText = 65000;
constexpr std::size_t kMaxText = 65535;
constexpr std::size_t kAnnotationHeaderBytes = 10;

// No size is passed in, so the first six bytes, a length word and the mark, must be readable.
int16_t checkAnnotationBlock(const uint8_t* block) {
    if (block == nullptr) {
        return rc::BadArgument;
    }
    if (le::u16(block) == 0 || std::memcmp(block + 2, "ANNO", 4) != 0) {
        return rc::BadRecord;
    }
    return rc::Ok;
}
} // namespace

int16_t readIndexData(const char* pagePath, void* record) {
    if (pagePath == nullptr || record == nullptr) {
        return rc::BadArgument;
    }
    GlobalMemory buffer(kBufferBytes);
    if (!buffer) {
        return rc::NoMemory;
    }
    int32_t r = ReadExtraDataRecord(pagePath, buffer.data(), kIndex);
    if (r != rc::Ok) {
        return static_cast<int16_t>(r);
    }
    const uint8_t* rec = buffer.data();
    std::size_t dataLength = le::u16(rec) - kRecordHeaderBytes;
    if (rec[5] != 1 || dataLength > kPackedIndexMaxBytes) {
        return rc::BadExtraData;
    }
    return UnpackIndexData(static_cast<uint8_t*>(record), rec + kRecordHeaderBytes, dataLength);
}

// Once the slot is found, its old data is dropped before anything can fail. After an error, a null
// record included, the slot therefore holds no index data rather than stale data.
int16_t attachIndexData(int slot, const void* record) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    globalFree(s->IndexData);
    // Cleared at once, so the early returns below leave no freed pointer in the slot.
    s->IndexData = nullptr;
    s->IndexDataLength = 0;
    if (record == nullptr) {
        return rc::BadArgument;
    }
    GlobalMemory packed(kPackedIndexMaxBytes);
    if (!packed) {
        return rc::NoMemory;
    }
    int n = PackIndexData(packed.data(), static_cast<const uint8_t*>(record));
    if (n < 0) {
        return static_cast<int16_t>(n);
    }
    // Ownership passes to the slot, and the next attach frees the data with globalFree. The length
    // is at most 1,593 and fits 16 bits.
    s->IndexData = packed.release();
    s->IndexDataLength = static_cast<uint16_t>(n);
    return rc::Ok;
}

int16_t updateIndexData(const char* pagePath, const void* record) {
    if (record == nullptr) {
        return rc::BadArgument;
    }
    GlobalMemory packed(kBufferBytes);
    if (!packed) {
        return rc::NoMemory;
    }
    // Packing comes first, so a record without a valid identification is refused before the page
    // file is opened.
    int n = PackIndexData(packed.data(), static_cast<const uint8_t*>(record));
    if (n < 0) {
        return static_cast<int16_t>(n);
    }
    return PutImageExtraData(pagePath, packed.data(), kIndex, static_cast<std::size_t>(n));
}

int16_t updateOcrText(const char* pagePath, const char* text, int32_t length) {
    // The sign is tested before the cast, which would turn a negative length into a huge one.
    if (text == nullptr || length <= 0 || static_cast<std::size_t>(length) > kMaxOcrText) {
        return rc::BadArgument;
    }
    return PutExtraDataRecord(pagePath, reinterpret_cast<const uint8_t*>(text),
                              static_cast<std::size_t>(length), kOcr, 0);
}

int16_t updateAnnotationData(const char* pagePath, const void* block) {
    const auto* b = static_cast<const uint8_t*>(block);
    int16_t r = checkAnnotationBlock(b);
    if (r != rc::Ok) {
        return r;
    }
    // The size comes from the block's own first word, and the block is stored whole, length word
    // and mark included.
    std::size_t length = le::u16(b);
    if (length < kAnnotationHeaderBytes) {
        return rc::BadRecord;
    }
    return PutExtraDataRecord(pagePath, b, length, kAnnotations, 0);
}

int16_t updateCellData(const char* pagePath, const char* text) {
    // Looking one byte beyond the limit tells a text of exactly 65,535 bytes from a longer one
    // without scanning further.
    std::size_t length = text == nullptr ? 0 : strnlen(text, kMaxText + 1);
    if (length == 0 || length > kMaxText) {
        return rc::BadArgument;
    }
    return PutExtraDataRecord(pagePath, reinterpret_cast<const uint8_t*>(text), length, kCells, 0);
}

int16_t updateColdData(const char* pagePath, const char* text, int coldKind) {
    std::size_t length = text == nullptr ? 0 : strnlen(text, kMaxText + 1);
    if (length == 0 || length > kMaxText) {
        return rc::BadArgument;
    }
    return PutExtraDataRecord(pagePath, reinterpret_cast<const uint8_t*>(text), length, kCold,
                              coldKind);
}

// Goes straight to PutImageExtraData, so kind D data is stored without an added two-byte prefix,
// and kind F replaces the whole block.
int16_t putRecord(const char* pagePath, const void* data, int kind, int32_t length) {
    if (length <= 0) {
        return rc::BadArgument;
    }
    return PutImageExtraData(pagePath, static_cast<const uint8_t*>(data), static_cast<char>(kind),
                             static_cast<std::size_t>(length));
}

// Cold text wins over OCR text and still carries its two prefix bytes. After a fallback the
// last-result word tells of the OCR read only.
char* ocrText(const char* pagePath) {
    char* cold = GetExtraDataString(pagePath, kCold);
    if (cold != nullptr) {
        return cold;
    }
    return GetExtraDataString(pagePath, kOcr);
}

// A null buffer gives the length without copying, so a caller can size its buffer first. No
// terminator is added, and 0 stands for a missing text as well as an empty one.
int32_t copyOcrText(void* buffer, const char* pagePath) {
    tvx::BStrPtr text(ocrText(pagePath));
    if (!text) {
        return 0;
    }
    uint32_t length = tvx_bstr_len(text.get());
    if (buffer != nullptr) {
        std::memcpy(buffer, text.get(), length);
    }
    return static_cast<int32_t>(length);
}

int16_t copyColdText(const char* pagePath, void* buffer, int32_t size) {
    tvx::BStrPtr text(GetExtraDataString(pagePath, kCold));
    if (!text) {
        return -1;
    }
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    // The answer is a 16-bit count, so at most 32,767 bytes are handed back
    // (after the two leading bytes are taken off).
    auto* out = static_cast<uint8_t*>(buffer);
    // The limits count the prefix, which is taken off after copying: a size of 10 yields at most 8
    // bytes of prefixed text, and 32,769 copied bytes yield 32,767.
    std::size_t copied = std::min<std::size_t>(
        {static_cast<std::size_t>(size), tvx_bstr_len(text.get()), 32767 + 2});
    std::memcpy(out, text.get(), copied);
    // Text stored without the prefix, as putRecord can do, does not match here and stays as it is.
    // Source and target overlap, hence memmove.
    if (copied > 2 && out[0] == 1 && out[1] != 0) {
        std::memmove(out, out + 2, copied - 2);
        copied -= 2;
    }
    return static_cast<int16_t>(std::min<std::size_t>(copied, 32767));
}

} // namespace tvx::kvscan::extra
