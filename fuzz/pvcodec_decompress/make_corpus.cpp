// Writes the seed corpus of the decompression fuzzer: small pages made by the
// codec itself, one per kind of page and layer.
#include "codec/include/pvcodec.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A page file kept in memory. Its address is handed to the codec as the user pointer, so it has to
// outlive the process that reads and writes it.
struct File {
    std::vector<uint8_t> bytes;
};

// Copies at most what is left after `offset` and returns that number; an offset at or past the end
// gives 0. With 100 bytes held, offset 90 and count 20 return 10.
int32_t readFile(void* buffer, uint32_t offset, int32_t count, void* user) {
    auto* f = static_cast<File*>(user);
    if (offset >= f->bytes.size() || count <= 0) {
        return 0;
    }
    const size_t n = std::min<size_t>(static_cast<size_t>(count), f->bytes.size() - offset);
    std::memcpy(buffer, f->bytes.data() + offset, n);
    return static_cast<int32_t>(n);
}

// Grows the file to hold the block but does not shrink it, so the codec can go back and overwrite
// earlier bytes. With 10 bytes held, 4 bytes at offset 14 make it 18 long, with zeros in the gap.
int32_t writeFile(const void* buffer, uint32_t offset, int32_t count, void* user) {
    auto* f = static_cast<File*>(user);
    if (f->bytes.size() < static_cast<size_t>(offset) + count) {
        f->bytes.resize(static_cast<size_t>(offset) + count);
    }
    std::memcpy(f->bytes.data() + offset, buffer, static_cast<size_t>(count));
    return count;
}

void page(File& file, int width, int height, int type, std::vector<std::pair<int, int>> settings,
          bool append) {
    IPV_CompressProcess* h = nullptr;
    IPV_Compress_StartProcess(&h, nullptr, nullptr);
    IPV_Compress_SetCallback(h, IPV_Callback_Read, reinterpret_cast<void*>(&readFile));
    IPV_Compress_SetCallback(h, IPV_Callback_ReadUser, &file);
    IPV_Compress_SetCallback(h, IPV_Callback_Write, reinterpret_cast<void*>(&writeFile));
    IPV_Compress_SetCallback(h, IPV_Callback_WriteUser, &file);
    IPV_Compress_SetProp(h, IPV_Prop_BufferSize, 4096);
    IPV_Compress_SetProp(h, IPV_Prop_Width, width);
    IPV_Compress_SetProp(h, IPV_Prop_Lines, height);
    IPV_Compress_SetProp(h, IPV_Prop_ColourType, type);
    for (auto [id, value] : settings) {
        IPV_Compress_SetProp(h, id, value);
    }
    if (append) {
        IPV_Compress_AppendPage(h);
    }
    // Bitonal rows are rounded up to whole bytes: width 50 gives 7 bytes, the last with 6 spare
    // bits. An RGB row of width 40 takes 120.
    const int bytes = type == IPV_Colour_Bitonal ? (width + 7) / 8
                                                 : (type == IPV_Colour_Grey ? width : 3 * width);
    std::vector<uint8_t> line(static_cast<size_t>(bytes));
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < bytes; ++i) {
            // Ink falls on rows 4 to 7, 16 to 19 and so on, in runs of 6 bytes out of 12. `i`
            // counts bytes, so a run is 48 pixels in a bitonal page but 2 in RGB.
            const bool ink = (y / 4) % 3 == 1 && (i / 3) % 4 < 2;
            // Ink bytes lie in 30 to 79 and paper in 200 to 249, which keeps text and background
            // well apart while both still vary a little.
            line[static_cast<size_t>(i)] = static_cast<uint8_t>(
                ink ? (type == IPV_Colour_Bitonal ? 0x0F : 30 + i % 50)
                    : (type == IPV_Colour_Bitonal ? 0xFF : 200 + (i + y) % 50));
        }
        IPV_Compress_Compress(h, line.data(), nullptr, 1);
    }
    IPV_Compress_EndProcess(h);
}

void save(const std::string& dir, const char* name, const File& f) {
    FILE* out = std::fopen((dir + "/" + name).c_str(), "wb");
    if (out != nullptr) {
        std::fwrite(f.bytes.data(), 1, f.bytes.size(), out);
        std::fclose(out);
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    File a;
    page(a, 64, 40, IPV_Colour_Bitonal, {}, false);
    save(dir, "bitonal-jbig.pvf", a);
    File b;
    page(b, 50, 33, IPV_Colour_Bitonal, {{IPV_Prop_MaskCompression, 4}}, false);
    save(dir, "bitonal-g4.pvf", b);
    File c;
    page(c, 48, 32, IPV_Colour_Grey,
         {{IPV_Prop_ThumbnailCompression, 34692},
          {IPV_Prop_ThumbnailWidth, 12},
          {IPV_Prop_ThumbnailHeight, 12},
          {IPV_Prop_CompressionRatio, 4}},
         false);
    save(dir, "grey-thumbnail.pvf", c);
    File d;
    page(d, 40, 30, IPV_Colour_RGB,
         {{IPV_Prop_CompressionRatio, 6}, {IPV_Prop_BackgroundCompression, 34693}}, false);
    save(dir, "colour.pvf", d);
    File e;
    page(e, 32, 24, IPV_Colour_Grey,
         {{IPV_Prop_SegmentationMode, 203}, {IPV_Prop_CompressionRatio, 4}}, false);
    // Uses the same `File` as the call above with `append` set, so the finished first page is the
    // input that the second one is added to.
    page(e, 24, 20, IPV_Colour_Bitonal, {{IPV_Prop_MaskCompression, 4}}, true);
    save(dir, "two-pages.pvf", e);
    return 0;
}
