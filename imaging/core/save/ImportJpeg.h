#pragma once
// Turning a JPEG file into a JPEG page file without coding it again.

#include <cstdint>

namespace tvx::kvscan::save {

// 1, or the code of loading the JPEG, of writing the page file, -100/-103
// reading the JPEG again, -104 a short write. A partial page file stays in
// place; the slot used on the way never does.
int16_t importJpeg(void* window, const char* jpegFile, const char* pageFile);

} // namespace tvx::kvscan::save
