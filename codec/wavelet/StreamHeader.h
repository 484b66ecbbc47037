// The chunk header of a wavelet stream: WV, GE, CB, then the optional ER, QU,
// ST, DP, PW, MV, PR, and DT padded so that the coded data starts on a 4-byte
// boundary. Every field is big-endian.
#pragma once

#include "codec/wavelet/BitStream.h"
#include "codec/wavelet/LayerGeometry.h"
#include "codec/wavelet/Wavelet.h"

#include <cstdint>

namespace tvx::wavelet {

inline constexpr int kMaxRegions = 255;
inline constexpr int64_t kPrivatePiece = 32700;
inline constexpr uint8_t kStopByteDefault = 255; // -1: the stop plane is 2

struct HeaderFields {
    LayerGeometry geometry;
    int32_t codingType = kWaveletCodingGrey;
    uint8_t stopByte = kStopByteDefault;
    const WaveletRegion* regions = nullptr;
    int32_t regionCount = 0;
    int32_t regionShift = 0;
    int32_t quality = 0;                    // QU written when non-zero
    const uint32_t* stripLengths = nullptr; // ST written when given
    int32_t resolutionX = 0;
    int32_t resolutionY = 0;
    int32_t protectionLevel = kUnprotected; // PW written below 60
    uint16_t protectionCheck = 0;
    uint32_t maxValue = 255; // MV written when non-zero
    const uint8_t* privateData = nullptr;
    int64_t privateLength = 0;
};

// Writes the header; kHeaderTooLarge when the stream stopped on the way.
Code writeHeader(BitStream& stream, const HeaderFields& fields);

struct ParsedHeader {
    int32_t version = 0;
    bool hasGE = false;
    bool hasCB = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t codingType = 0;
    uint8_t flags = 0;
    uint32_t paddedWidth = 0;
    uint32_t stripHeight = 0;
    uint8_t levels = 0;
    uint8_t stopByte = 0;
    uint16_t stripCount = 0;
    int32_t quality = kNoQualityChunk;
    int32_t resolutionX = kDefaultResolution;
    int32_t resolutionY = kDefaultResolution;
    uint16_t protectionCheck = 0;
    int32_t protectionLevel = kUnprotected;
    uint32_t maxValue = 0;
    int64_t privateLength = 0;
    bool privateCopied = false;
    int32_t regionCount = 0;
    int32_t regionShift = 0;
    bool hasStripTable = false;
    int64_t stripTableCount = 0;
    int64_t stripLengthSum = 0;
    int64_t dataOffset = 0;
};

struct HeaderTables {
    uint32_t* stripLengths = nullptr; // receives ST when given
    int64_t stripCapacity = 0;
    WaveletRegion* regions = nullptr; // receives ER when given (255 places)
    uint8_t* privateData = nullptr;   // receives PR when large enough
    int64_t privateCapacity = 0;
};

// Parses from the stream's current position (offset 0) up to and including
// DT. Answers kMalformedHeader, kUnsupportedVersion (version reported in
// `header`), kHeaderTruncated or kBadCodingType.
Code parseHeader(BitStream& stream, ParsedHeader& header, const HeaderTables& tables);

// The geometry a parsed header describes, refusing (kMalformedHeader) one
// that this coder cannot decode safely: levels outside 3 to 10, zero sizes,
// CB sizes that do not follow from GE, a strip table of the wrong length.
Code checkedGeometry(const ParsedHeader& header, LayerGeometry& geometry);

} // namespace tvx::wavelet
