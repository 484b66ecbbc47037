/*
 * Runs the codec end to end without touching the disk: a page maker builds an Image, compress
 * feeds it in row by row, and the codec's writes land in a MemoryFile. decode reads those bytes
 * through a MemoryFile of its own and gathers the merged rows in a Sink. Both drivers keep the
 * same order: start a handle, set callbacks and properties, process, end the handle. Page makers
 * draw the same page for the same arguments, so tests can repeat exactly. The shell and disk
 * helpers serve tests that hand results to outside programs.
 */
#include "CodecFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

namespace pvctest {

int32_t MemoryFile::read(void* buffer, uint32_t offset, int32_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    if (f == nullptr) {
        return 0;
    }
    // Counts calls, including those that return 0 bytes at the end of the file.
    ++f->reads;
    // Must come before the subtraction below, which is unsigned and would wrap to a huge length
    // for an offset past the end.
    if (offset >= f->bytes.size() || count <= 0) {
        return 0;
    }
    // A read across the end is cut short: 64 bytes asked at offset 90 of a 100-byte file return
    // 10.
    size_t n = std::min<size_t>(static_cast<size_t>(count), f->bytes.size() - offset);
    std::memcpy(buffer, f->bytes.data() + offset, n);
    return static_cast<int32_t>(n);
}

int32_t MemoryFile::write(const void* buffer, uint32_t offset, int32_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    // Tests the end of the write, so one that starts below the limit and crosses it fails whole
    // and stores nothing. With a limit of 100, 20 bytes at offset 90 fail and 10 bytes pass. The
    // sum is 64-bit, so offsets near the 32-bit limit do not wrap; the default of -1 switches the
    // check off.
    if (f->failWritesFrom >= 0 && static_cast<int64_t>(offset) + count > f->failWritesFrom) {
        return 0;
    }
    if (f->bytes.size() < static_cast<size_t>(offset) + count) {
        // Growing fills a gap before the offset with zeros. Writes inside the file overwrite in
        // place and never shrink it.
        f->bytes.resize(static_cast<size_t>(offset) + count);
    }
    std::memcpy(f->bytes.data() + offset, buffer, static_cast<size_t>(count));
    return count;
}

int Image::stride() const {
    if (type == IPV_Colour_Bitonal) {
        return (width + 7) / 8;
    }
    // Any type other than bitonal and grey counts as three bytes per pixel.
    return type == IPV_Colour_Grey ? width : 3 * width;
}

int compress(const Image& image, const Settings& settings, MemoryFile& file, bool append,
             const uint8_t* overridePlane) {
    IPV_CompressProcess* h = nullptr;
    int rc = IPV_Compress_StartProcess(&h, nullptr, nullptr);
    if (rc != 0) {
        return rc;
    }
    // The callbacks are static members without an object of their own, so the user pointer has to
    // carry the MemoryFile. Reading and writing share one file.
    IPV_Compress_SetCallback(h, IPV_Callback_Read, reinterpret_cast<void*>(&MemoryFile::read));
    IPV_Compress_SetCallback(h, IPV_Callback_ReadUser, &file);
    IPV_Compress_SetCallback(h, IPV_Callback_Write, reinterpret_cast<void*>(&MemoryFile::write));
    IPV_Compress_SetCallback(h, IPV_Callback_WriteUser, &file);
    IPV_Compress_SetProp(h, IPV_Prop_BufferSize, 65536);
    IPV_Compress_SetProp(h, IPV_Prop_Width, image.width);
    IPV_Compress_SetProp(h, IPV_Prop_Lines, image.height);
    IPV_Compress_SetProp(h, IPV_Prop_ColourType, image.type);
    // Applied after the basic properties, so a test can replace one of those too. The first
    // refused setting ends the handle and becomes the result, before any line is sent.
    for (const auto& [id, value] : settings) {
        rc = IPV_Compress_SetProp(h, id, value);
        if (rc != 0) {
            IPV_Compress_EndProcess(h);
            return rc;
        }
    }
    // Has to happen before the first line; a started handle refuses it with -11.
    if (append) {
        IPV_Compress_AppendPage(h);
    }
    const int stride = image.stride();
    for (int y = 0; y < image.height && rc == 0; ++y) {
        // The override plane has one byte per pixel whatever the image type, so its rows advance
        // by width and not by stride.
        rc = IPV_Compress_Compress(h, image.pixels.data() + static_cast<size_t>(stride) * y,
                                   overridePlane != nullptr
                                       ? overridePlane + static_cast<size_t>(image.width) * y
                                       : nullptr,
                                   1);
    }
    // The result of ending is dropped, so rc still names the first line that failed.
    IPV_Compress_EndProcess(h);
    return rc;
}

namespace {

struct Sink {
    std::vector<uint8_t> bytes;
};

int collect(const void* buffer, int32_t count, void* user) {
    auto* s = static_cast<Sink*>(user);
    const auto* p = static_cast<const uint8_t*>(buffer);
    // Appends in call order, so the deliveries join into one image without gaps.
    s->bytes.insert(s->bytes.end(), p, p + count);
    return 0;
}

} // namespace

Decoded decode(const std::vector<uint8_t>& bytes, int page, int outputType, bool mask, bool fore,
               bool back, int num, int den) {
    Decoded out;
    // Works on a copy of the bytes, with its own read counter.
    MemoryFile file{bytes};
    Sink sink;
    IPV_DecompressProcess* h = nullptr;
    IPV_Decompress_StartProcess(&h, nullptr, nullptr);
    IPV_Decompress_SetCallback(h, IPV_Callback_Read, reinterpret_cast<void*>(&MemoryFile::read));
    IPV_Decompress_SetCallback(h, IPV_Callback_ReadUser, &file);
    IPV_Decompress_SetCallback(h, IPV_Callback_Output, reinterpret_cast<void*>(&collect));
    IPV_Decompress_SetCallback(h, IPV_Callback_OutputUser, &sink);
    int status = 0;
    out.result = IPV_Decompress_SetPage(h, page, &status);
    out.status = status;
    // SetPage reports through both its return value and status. Either one being nonzero ends
    // here, with no pixels and a size of 0 by 0.
    if (out.result != 0 || status != 0) {
        IPV_Decompress_EndProcess(h);
        return out;
    }
    // Must precede the query of the type below, because the line size follows from the type in
    // force after this change.
    if (outputType != 0) {
        IPV_Decompress_SetProp(h, IPV_Prop_ColourType, outputType, &status);
    }
    int32_t type = 0;
    IPV_Decompress_GetProp(h, IPV_Prop_ColourType, &type, &status);
    int32_t layers = 0;
    out.result = IPV_Decompress_GetLayers(h, &layers);
    if (out.result != 0) {
        IPV_Decompress_EndProcess(h);
        return out;
    }
    IPV_Rect rect{0, 0, 0, 0};
    // The whole page first, to learn its size, with a generous stride.
    int32_t w = 0;
    int32_t lines = 0;
    IPV_Decompress_GetProp(h, IPV_Prop_Width, &w, &status);
    IPV_Decompress_GetProp(h, IPV_Prop_Lines, &lines, &status);
    // Widened before multiplying so that a large zoom cannot overflow; the division rounds down,
    // so width 1203 at 1/2 gives 601.
    const int64_t outW = static_cast<int64_t>(w) * num / den;
    // For 77 columns this gives 10 bytes bitonal, 77 grey and 231 in colour.
    const int lineBytes = type == IPV_Colour_Bitonal
                              ? static_cast<int>((outW + 7) / 8)
                              : static_cast<int>(outW * (type == IPV_Colour_Grey ? 1 : 3));
    // A zoom that shrinks the page to no columns would otherwise set a stride of 0.
    const int stride = std::max(lineBytes, 1);
    IPV_Decompress_SetProp(h, IPV_Prop_LineStride, stride, &status);
    IPV_Decompress_SetProp(h, IPV_Prop_BufferSize, stride * 7, &status);
    out.result = IPV_Decompress_Merge(h, mask, fore, back, num, den, &rect, &status, &out.flags);
    out.status = status;
    // The size comes from the rectangle after Merge, not from the estimate above. The fields are
    // filled even when Merge fails, so a test can still look at the rows gathered until then.
    out.width = rect.right - rect.left;
    out.height = rect.bottom - rect.top;
    out.lineBytes = stride;
    out.pixels = std::move(sink.bytes);
    IPV_Decompress_EndProcess(h);
    return out;
}

Image bitonalPage(int width, int height, uint32_t seed) {
    Image img;
    img.width = width;
    img.height = height;
    img.type = IPV_Colour_Bitonal;
    // Fills whole rows, so the padding bits are set as well.
    img.pixels.assign(static_cast<size_t>(img.stride()) * height, 0xFF);
    std::mt19937 rng(seed);
    // Black strokes like letters: short runs on a white page (a set bit is white).
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows 0 to 5 of every 18 carry ink, in runs of 8 out of 20 columns, with about a
            // quarter of the pixels left out. Row 0 starts at columns 0 to 7, row 18 at 8 to 15.
            // The random number is drawn last and only for candidate pixels; reordering the
            // conditions would change the page for a given seed.
            bool ink = ((y / 6) % 3 == 0) && ((x / 4 + y / 6) % 5 < 2) && (rng() % 4 != 0);
            if (ink) {
                // Column 10 is byte 1, bit 0x80 >> 2 = 0x20, cleared by the mask 0xDF.
                img.pixels[static_cast<size_t>(y) * img.stride() + x / 8] &=
                    static_cast<uint8_t>(~(0x80 >> (x % 8)));
            }
        }
    }
    return img;
}

Image greyPage(int width, int height, uint32_t seed) {
    Image img;
    img.width = width;
    img.height = height;
    img.type = IPV_Colour_Grey;
    img.pixels.resize(static_cast<size_t>(width) * height);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The background runs from 200 to 239 and the strokes below from 20 to 39, so the two
            // never overlap.
            int v = 200 + (x + y) % 40;
            if ((y / 10) % 3 == 1 && (x / 5) % 4 < 2) {
                v = 20 + static_cast<int>(rng() % 20);
            }
            img.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(v);
        }
    }
    return img;
}

Image colourPage(int width, int height, uint32_t seed, int type) {
    Image img;
    img.width = width;
    img.height = height;
    img.type = type;
    img.pixels.resize(static_cast<size_t>(width) * height * 3);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = img.pixels.data() + (static_cast<size_t>(y) * width + x) * 3;
            // Green falls slowly down the page: for 40 rows from 220 to 191.
            int r = 230, g = 220 - (y * 30) / std::max(1, height), b = 190;
            if ((y / 12) % 3 == 1 && (x / 6) % 4 < 2) {
                r = 30;
                g = 30;
                b = 120 + static_cast<int>(rng() % 40);
            }
            p[0] = static_cast<uint8_t>(r);
            p[1] = static_cast<uint8_t>(g);
            p[2] = static_cast<uint8_t>(b);
            // Swapped after drawing, so one seed shows the same colours in either byte order.
            if (type == IPV_Colour_BGR) {
                std::swap(p[0], p[2]);
            }
        }
    }
    return img;
}

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Images that cannot be compared score 0, which fails any test for a minimum quality.
    if (a.size() != b.size() || a.empty()) {
        return 0;
    }
    double se = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        double d = static_cast<double>(a[i]) - b[i];
        se += d * d;
    }
    // Identical images would divide by zero below, so they get a fixed high score.
    if (se == 0) {
        return 99;
    }
    // Peak squared over the mean squared error, in decibels: an error of 1 in every byte gives
    // about 48.1.
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / se);
}

int run(const std::string& command, std::string* output) {
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) {
        return -1;
    }
    char buf[4096];
    std::string text;
    size_t n = 0;
    // Reads until the command closes its output; calling pclose earlier would shut the pipe while
    // it may still be writing.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) {
        text.append(buf, n);
    }
    int rc = pclose(p);
    if (output != nullptr) {
        *output = text;
    }
    // A command killed by a signal yields -1, the same as a failed popen, so neither can pass for
    // an exit code.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string tempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    // The process id keeps test programs running at the same time apart. Within one process, the
    // same name gives the same path.
    return std::string(dir != nullptr ? dir : "/tmp") + "/pvcodec_test_" +
           std::to_string(getpid()) + "_" + name;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Replaces an existing file. The stream closes on return, so a command started next sees all
    // the bytes.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readFile(const std::string& path) {
    // A file that cannot be opened gives an empty vector rather than an error.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

} // namespace pvctest
