#pragma once
// Document data that other systems' scanning stations deliver in a private
// TIFF tag (33846: zero-terminated key and value strings), laid out as
// seven 256-byte text fields.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tvx::kvscan::tiffheader {

inline constexpr uint16_t kHeaderTag = 33846;
inline constexpr std::size_t kFieldBytes = 256;
inline constexpr std::size_t kRecordBytes = 7 * kFieldBytes;

// Fills `record` from the key and value strings of one tag's data; the
// date and time found so far carry over between tags of one directory.
struct DateTime {
    std::span<const uint8_t> date;
    std::span<const uint8_t> time;
};
void parseHeaderData(std::span<const uint8_t> data, uint8_t* record, DateTime& dateTime);

// TIFFHeaderImport: 1 (the record untouched when the file has no tag
// 33846), -100, -103, -105, -503 for a file that is not a little-endian
// TIFF.
int16_t importTiffHeader(const char* fileName, uint8_t* record);

} // namespace tvx::kvscan::tiffheader
