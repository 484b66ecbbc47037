// The layered codec's settings records, read and written field by field.

#include "imaging/core/palvera/PvSettings.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/palvera/PvRecords.h"
#include "platform/bytes/LittleEndian.h"

#include <cstring>

namespace tvx::kvscan::palvera {

int16_t setCompressionRecord(const void* record) {
    if (record == nullptr) {
        return rc::BadArgument;
    }
    const auto* bytes = static_cast<const uint8_t*>(record);
    // The size is checked before the other fields are read, so a record of another length is never
    // read past its first four bytes.
    if (le::u32(bytes) != PVCompressionParams::kBytes) {
        return kRecordSizeError;
    }
    // Field values are not checked here: a background factor of 0 is accepted and only fails once
    // a page is compressed.
    compressionSettings() = PVCompressionParams::fromBytes(bytes);
    return rc::Ok;
}

int16_t setDecompressionRecord(const void* record) {
    if (record == nullptr) {
        return rc::BadArgument;
    }
    const auto* bytes = static_cast<const uint8_t*>(record);
    if (le::u32(bytes) != PVDecompressionParams::kBytes) {
        return kRecordSizeError;
    }
    // This also replaces infoValid, which decides the result of readPageInfoRecord.
    decompressionSettings() = PVDecompressionParams::fromBytes(bytes);
    return rc::Ok;
}

int16_t readPageInfoRecord(void* record) {
    if (record == nullptr) {
        return rc::BadArgument;
    }
    auto* bytes = static_cast<uint8_t*>(record);
    // The record is input as well as output: the caller must store 68 in its first field
    // beforehand.
    if (le::u32(bytes) != PVInfo::kBytes) {
        return kRecordSizeError;
    }
    const auto info = lastPageInfo().toBytes();
    std::memcpy(bytes, info.data(), info.size());
    // The bytes are already copied at this point, so NotSet still leaves the record filled.
    return decompressionSettings().infoValid > 0 ? rc::Ok : rc::NotSet;
}

} // namespace tvx::kvscan::palvera
