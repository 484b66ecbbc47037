#pragma once
// Save format 12 (layered pages) belongs to the layered codec binding; it
// registers its saver here. Without it the format answers -501.

#include "imaging/core/files/OpenFile.h"

#include <cstdint>

namespace tvx::kvscan::save {

using LayeredPageSaver = int16_t (*)(OpenFile& file, int slot);
void setLayeredPageSaver(LayeredPageSaver saver);
int16_t saveLayeredPage(OpenFile& file, int slot);

} // namespace tvx::kvscan::save
