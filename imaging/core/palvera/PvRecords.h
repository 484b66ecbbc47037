#pragma once
// The three records of the layered codec settings, the process-wide copies
// the library keeps of them, and their byte form at the export boundary
// (little-endian, field by field).

#include <array>
#include <cstddef>
#include <cstdint>

namespace tvx::kvscan::palvera {

inline constexpr int16_t kRecordSizeError = -509;

struct PVCompressionParams {
    uint32_t size = 80;
    uint32_t adaptiveSegmentation = 1;
    uint32_t threshold = 128;
    uint32_t sensitivity = 50;
    uint32_t segmentationMode = 201;
    uint32_t bitsPerSample = 8;
    uint32_t compressionRatio = 0;
    uint32_t maskCompression = 4;
    uint32_t backgroundCompression = 34692;
    uint32_t backgroundFactor = 3;
    uint32_t backgroundQuality = 42;
    uint32_t foregroundCompression = 34692;
    uint32_t foregroundFactor = 3;
    uint32_t foregroundQuality = 42;
    uint32_t thumbnailCompression = 34692;
    uint32_t thumbnailWidth = 112;
    uint32_t thumbnailHeight = 159;
    uint32_t thumbnailQuality = 44;
    uint32_t thumbnailBytes = 1024;
    uint32_t reserved = 0;

    static constexpr std::size_t kBytes = 80;
    static PVCompressionParams fromBytes(const uint8_t* p);
    std::array<uint8_t, kBytes> toBytes() const;
};

struct PVDecompressionParams {
    int32_t size = 28;
    int32_t rotation = -1;
    int32_t bitonal = 1;
    int32_t background = 1;
    int32_t foreground = 1;
    int32_t thumbnail = 0;
    int32_t infoValid = 0;

    static constexpr std::size_t kBytes = 28;
    static PVDecompressionParams fromBytes(const uint8_t* p);
    std::array<uint8_t, kBytes> toBytes() const;
};

struct PVInfo {
    uint32_t size = 68;
    std::array<char, 16> version{'v', '2', '.', '5', '1'};
    uint32_t headerBytes = 0;
    uint32_t colourType = 0;
    uint32_t bitsPerSample = 0;
    int32_t maskPresent = 0;
    uint32_t maskBytes = 0;
    int32_t backgroundPresent = 0;
    uint32_t backgroundBytes = 0;
    int32_t foregroundPresent = 0;
    uint32_t foregroundBytes = 0;
    int32_t thumbnailPresent = 0;
    uint32_t thumbnailBytes = 0;
    uint32_t reserved = 0;

    static constexpr std::size_t kBytes = 68;
    std::array<uint8_t, kBytes> toBytes() const;
};

// The process-wide records.
PVCompressionParams& compressionSettings();
PVDecompressionParams& decompressionSettings();
PVInfo& lastPageInfo();

// At library start: both settings records to their defaults, the page
// information cleared, and no compression run open.
void ResetPVSettings();

} // namespace tvx::kvscan::palvera
