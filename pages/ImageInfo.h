#pragma once
// What the imaging library tells of the page in a slot: size, resolutions,
// format, bytes on file and in memory, file name (the image information
// record, read field by field).

#include <QString>

#include <cstdint>
#include <optional>

namespace tvx::pages {

struct ImageInfo {
    std::uint32_t width = 0;  // pixels
    std::uint32_t height = 0; // pixels
    std::uint32_t fileBytes = 0;
    std::uint32_t memoryBytes = 0;
    std::int16_t imageType = 0; // 0-12, JPEG qualities as 10; 256 and above pre-coded
    QString fileName;           // without the record's padding
    std::int16_t dpiHorizontal = 0;
    std::int16_t dpiVertical = 0;
};

// The information of the page in `slot`; nullopt when the slot holds none.
std::optional<ImageInfo> Read_ImageInfo(std::int16_t slot);

// Reads a 302-byte image information record.
ImageInfo ImageInfo_FromRecord(const unsigned char* record);

} // namespace tvx::pages
