#pragma once
// The page index record (ImageIndexData) that the archive exchanges with
// the library, 1,592 bytes of fixed-length blank-padded texts and numbers,
// and its packed form stored in page files (at most 1,593 bytes).

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan {

inline constexpr std::size_t kIndexRecordBytes = 1592;
inline constexpr std::size_t kPackedIndexMaxBytes = 1593;
inline constexpr std::size_t kIndexTextBytes = 256;
inline constexpr std::size_t kIndexFieldCount = 5;
inline constexpr std::size_t kIndexTailOffset = 1536; // Connect, days, names, numbers
inline constexpr std::size_t kIndexTailBytes = 56;
inline constexpr std::size_t kIndexSideOffset = 1588;

// Packs `record` (1,592 bytes) into `out` (at least 1,593 bytes); the
// packed length, or -3 when the identification is empty or lacks "_KV".
int PackIndexData(uint8_t* out, const uint8_t* record);

// Unpacks `packed` (`size` bytes) into `record` (1,592 bytes): 1, -7 (no
// identification or one without "_KV"), -4 (version not 1 or 2), -506
// (the packed data ends early).
int16_t UnpackIndexData(uint8_t* record, const uint8_t* packed, std::size_t size);

} // namespace tvx::kvscan
