// KVSetPVCompression, KVSetPVDecompression, KVPVInfo: the layered codec
// settings records at the export boundary.

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/kvscan_palvera.h"
#include "imaging/core/palvera/PvRecords.h"
#include "platform/bytes/LittleEndian.h"

#include <cstring>

using namespace tvx::kvscan;
using namespace tvx::kvscan::palvera;

// The record opens with its own size as a little-endian 32-bit number. The size is checked before
// the other fields are parsed, and a refused record leaves the settings as they were.
extern "C" int16_t KVSetPVCompression(const void* record) {
    if (record == nullptr) {
        return rc::BadArgument;
    }
    const auto* bytes = static_cast<const uint8_t*>(record);
    if (tvx::le::u32(bytes) != PVCompressionParams::kBytes) {
        return kRecordSizeError;
    }
    compressionSettings() = PVCompressionParams::fromBytes(bytes);
    return rc::Ok;
}

// Replaces the settings as a whole; DecodePVPage reads them afresh for each page.
extern "C" int16_t KVSetPVDecompression(const void* record) {
    if (record == nullptr) {
        return rc::BadArgument;
    }
    const auto* bytes = static_cast<const uint8_t*>(record);
    if (tvx::le::u32(bytes) != PVDecompressionParams::kBytes) {
        return kRecordSizeError;
    }
    decompressionSettings() = PVDecompressionParams::fromBytes(bytes);
    return rc::Ok;
}

// The caller must fill in the size field before the call. The record is overwritten from its first
// byte on, and this happens even when the result is NotSet.
extern "C" int16_t KVPVInfo(void* record) {
    if (record == nullptr) {
        return rc::BadArgument;
    }
    auto* bytes = static_cast<uint8_t*>(record);
    if (tvx::le::u32(bytes) != PVInfo::kBytes) {
        return kRecordSizeError;
    }
    const auto info = lastPageInfo().toBytes();
    std::memcpy(bytes, info.data(), info.size());
    return decompressionSettings().infoValid > 0 ? rc::Ok : rc::NotSet;
}
