#pragma once
// Writing an image slot as a JFIF stream: JPEG files, the JPEG tile of a
// colour page file and its JPEG thumbnail.

#include "imaging/core/files/OpenFile.h"

#include <cstdint>

namespace tvx::kvscan::jpeg {

// Writes the slot as JFIF at the file's position (which moves behind the
// stream), quality 1-100, density in dots per inch from the slot's nominal
// resolutions; every other row of a slot that holds its rows twice. A
// 24-bit slot whose creator asked for one sample per pixel becomes a
// greyscale JPEG, any other slot an RGB one (palette slots through their
// colour table). 1, -11 bad slot, -104 a failed write, -501 a picture
// libjpeg cannot code (wider or higher than 65,500).
int16_t WriteSlotAsJpeg(OpenFile& file, int slot, int quality);

} // namespace tvx::kvscan::jpeg
