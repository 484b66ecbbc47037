/*
 * Keeps one process-wide copy of each codec record and converts records to and from little-endian
 * bytes. A single field list per settings record drives both reading and writing, so the two
 * directions cannot disagree about order. The page information is only written out, with its
 * layout spelled out in its own toBytes. The accessors hand out references to the shared copies
 * without locking, so a change through one is seen by all later users until ResetPVSettings.
 */
#include "imaging/core/palvera/PvRecords.h"

#include "imaging/core/palvera/PvCompression.h"
#include "platform/bytes/LittleEndian.h"

#include <cstring>

namespace tvx::kvscan::palvera {

namespace {

PVCompressionParams g_compression;
PVDecompressionParams g_decompression;
PVInfo g_info;

// The fields of each record in their order in the byte form.
template <typename Record, typename Visit> void eachCompressionField(Record& r, Visit visit) {
    // The order of this list is the byte layout: twenty fields of 4 bytes fill the 80 of kBytes,
    // so threshold, the third, lies at offset 8. A field added here needs a larger kBytes, or
    // toBytes writes past its array.
    for (auto* f : {&r.size,
                    &r.adaptiveSegmentation,
                    &r.threshold,
                    &r.sensitivity,
                    &r.segmentationMode,
                    &r.bitsPerSample,
                    &r.compressionRatio,
                    &r.maskCompression,
                    &r.backgroundCompression,
                    &r.backgroundFactor,
                    &r.backgroundQuality,
                    &r.foregroundCompression,
                    &r.foregroundFactor,
                    &r.foregroundQuality,
                    &r.thumbnailCompression,
                    &r.thumbnailWidth,
                    &r.thumbnailHeight,
                    &r.thumbnailQuality,
                    &r.thumbnailBytes,
                    &r.reserved}) {
        visit(*f);
    }
}

template <typename Record, typename Visit> void eachDecompressionField(Record& r, Visit visit) {
    for (auto* f : {&r.size, &r.rotation, &r.bitonal, &r.background, &r.foreground, &r.thumbnail,
                    &r.infoValid}) {
        visit(*f);
    }
}

} // namespace

PVCompressionParams PVCompressionParams::fromBytes(const uint8_t* p) {
    PVCompressionParams r;
    // The visitor is passed by value but holds p by reference, so each call continues where the
    // last one stopped.
    eachCompressionField(r, [&p](uint32_t& f) {
        f = le::u32(p);
        p += 4;
    });
    return r;
}

std::array<uint8_t, PVCompressionParams::kBytes> PVCompressionParams::toBytes() const {
    std::array<uint8_t, kBytes> out{};
    uint8_t* p = out.data();
    eachCompressionField(*this, [&p](const uint32_t& f) {
        le::put32(p, f);
        p += 4;
    });
    return out;
}

PVDecompressionParams PVDecompressionParams::fromBytes(const uint8_t* p) {
    PVDecompressionParams r;
    eachDecompressionField(r, [&p](int32_t& f) {
        f = le::i32(p);
        p += 4;
    });
    return r;
}

std::array<uint8_t, PVDecompressionParams::kBytes> PVDecompressionParams::toBytes() const {
    std::array<uint8_t, kBytes> out{};
    uint8_t* p = out.data();
    eachDecompressionField(*this, [&p](const int32_t& f) {
        // The cast keeps the bit pattern: rotation -1 is stored as four 0xFF bytes and comes back
        // as -1 in fromBytes.
        le::put32(p, static_cast<uint32_t>(f));
        p += 4;
    });
    return out;
}

std::array<uint8_t, PVInfo::kBytes> PVInfo::toBytes() const {
    std::array<uint8_t, kBytes> out{};
    le::put32(out.data(), size);
    std::memcpy(out.data() + 4, version.data(), version.size());
    // The numbers start after the 4-byte size and the 16 version bytes; twelve of them take 48
    // bytes and end at 68.
    uint8_t* p = out.data() + 20;
    // A braced list in a range-for needs one element type, hence the casts of the signed presence
    // flags.
    for (uint32_t v : {headerBytes, colourType, bitsPerSample, static_cast<uint32_t>(maskPresent),
                       maskBytes, static_cast<uint32_t>(backgroundPresent), backgroundBytes,
                       static_cast<uint32_t>(foregroundPresent), foregroundBytes,
                       static_cast<uint32_t>(thumbnailPresent), thumbnailBytes, reserved}) {
        le::put32(p, v);
        p += 4;
    }
    return out;
}

PVCompressionParams& compressionSettings() {
    return g_compression;
}

PVDecompressionParams& decompressionSettings() {
    return g_decompression;
}

PVInfo& lastPageInfo() {
    return g_info;
}

void ResetPVSettings() {
    clearCompressionContext(compressionContext());
    g_compression = PVCompressionParams{};
    g_decompression = PVDecompressionParams{};
    g_info = PVInfo{};
}

} // namespace tvx::kvscan::palvera
