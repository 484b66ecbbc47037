#pragma once
// Reading a JPEG stream into a new image slot, for JPEG files and for the
// JPEG tile of a colour page file.

#include "imaging/core/jpeg/JpegBinding.h"

#include <cstdint>

namespace tvx::kvscan::jpeg {

// The largest colour page a slot takes, in either direction.
inline constexpr uint32_t kMaxColourPageSide = 10100;

// Decodes the stream in `range` into a new 24-bit slot of ImageType
// `imageType` (a grey picture gets its sample three times); `window` sizes
// the display slot. The resolution is the JFIF density in dots per inch,
// else 90 x 90; when the horizontal one is twice the vertical every row is
// held twice. Answers the slot, or -1 for data libjpeg refuses, -501 for a
// component count other than 1 or 3, -505 for a picture wider or higher
// than kMaxColourPageSide, or the slot creation's code. No slot survives a
// failure.
int16_t ReadJpegIntoSlot(void* window, const ByteRange& range, uint16_t imageType);

} // namespace tvx::kvscan::jpeg
