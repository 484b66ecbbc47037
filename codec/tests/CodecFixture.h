// Test helpers: an in-memory file behind the codec's callbacks, and small
// drivers that compress an image into a page file and decode it again.
#pragma once

#include "codec/include/pvcodec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pvctest {

// A growable file in memory. `failWritesFrom` makes every write at or past
// that offset fail, to test what a failed write leaves behind.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    int64_t failWritesFrom = -1;
    int reads = 0;

    static int32_t read(void* buffer, uint32_t offset, int32_t count, void* user);
    static int32_t write(const void* buffer, uint32_t offset, int32_t count, void* user);
};

struct Image {
    int width = 0;
    int height = 0;
    int type = IPV_Colour_Grey;  // input colour type
    std::vector<uint8_t> pixels; // rows at the minimum stride
    int stride() const;
};

// Settings applied before compression: property id and value pairs.
using Settings = std::vector<std::pair<int, int32_t>>;

// Compresses `image` into `file` (appending when asked); returns the first
// failing result, or 0.
int compress(const Image& image, const Settings& settings, MemoryFile& file, bool append = false,
             const uint8_t* overridePlane = nullptr);

struct Decoded {
    int result = 0;
    int status = 0;
    int32_t flags = 0;
    int width = 0;
    int height = 0;
    int lineBytes = 0;
    std::vector<uint8_t> pixels;
};

// Pull-mode decode of page `page` composed from the chosen layers at zoom
// num/den in `outputType` (0: the page's own type).
Decoded decode(const std::vector<uint8_t>& file, int page = 0, int outputType = 0, bool mask = true,
               bool fore = true, bool back = true, int num = 1, int den = 1);

// Synthetic pages.
Image bitonalPage(int width, int height, uint32_t seed);
Image greyPage(int width, int height, uint32_t seed);
Image colourPage(int width, int height, uint32_t seed, int type = IPV_Colour_RGB);

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// Runs a shell command; its exit code and captured standard output.
int run(const std::string& command, std::string* output = nullptr);
std::string tempPath(const std::string& name);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readFile(const std::string& path);

} // namespace pvctest
