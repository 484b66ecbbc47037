#pragma once
// The streamed page writer: a scanning client hands a page over in pieces
// while it is scanned; complete rows go into the slot and, coded as the
// slot's ImageType asks, into its page file.

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan::stream {

inline constexpr std::size_t kPendingBytes = 65097;
inline constexpr std::size_t kCodedBytes = 65536;
inline constexpr std::size_t kEndBlockBytes = 4096;
inline constexpr int32_t kSplitAbove = 30500;
inline constexpr int16_t kOverflow = -1000;
inline constexpr int16_t kBitmapRefused = -553;

// KVAppendImageData: 1 or a code. A count of 0 does nothing; a count of 1
// without data signals the end of the page.
int16_t appendImageData(int slot, int32_t count, const uint8_t* data);
// KVEndAppendImageData: finishes the page file; 1 or a code.
int16_t endAppendImageData(int slot);

} // namespace tvx::kvscan::stream
