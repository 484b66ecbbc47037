// Drives the decompression pump with hostile bytes: the same file pulled
// through the read callback and pushed in two pieces, every page selected,
// the layers brought in, composed in several colour types, zooms and turns,
// and the thumbnail delivered. Then a small page is appended to a copy of the
// bytes, which walks them as an existing page file.
#include "codec/include/pvcodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Borrows the fuzzer's bytes without copying them, so it has to outlive the process handle that
// reads through it.
struct Input {
    const uint8_t* data;
    size_t size;
};

// Returns the number of bytes copied, which is short near the end and 0 at or past it: with 10
// bytes of input, offset 8 and count 4 give 2.
int32_t readInput(void* buffer, uint32_t offset, int32_t count, void* user) {
    const auto* in = static_cast<const Input*>(user);
    if (count <= 0 || offset >= in->size) {
        return 0;
    }
    const size_t n = std::min<size_t>(static_cast<size_t>(count), in->size - offset);
    std::memcpy(buffer, in->data + offset, n);
    return static_cast<int32_t>(n);
}

int discard(const void*, int32_t, void*) {
    return 0;
}

// Owns its bytes because appending changes and lengthens them, while the fuzzer's input is const.
struct Copy {
    std::vector<uint8_t> bytes;
};

int32_t readCopy(void* buffer, uint32_t offset, int32_t count, void* user) {
    auto* c = static_cast<Copy*>(user);
    if (count <= 0 || offset >= c->bytes.size()) {
        return 0;
    }
    const size_t n = std::min<size_t>(static_cast<size_t>(count), c->bytes.size() - offset);
    std::memcpy(buffer, c->bytes.data() + offset, n);
    return static_cast<int32_t>(n);
}

// Refuses with 0, or stores the whole piece and returns count. The limit is 1 MiB past the present
// size, so it moves up as the copy grows. Growth must come before the memcpy, and resize fills any
// gap with zeros: with 100 bytes held, offset 120 and count 10 make 130, of which 100 to 119 are
// zero.
int32_t writeCopy(const void* buffer, uint32_t offset, int32_t count, void* user) {
    auto* c = static_cast<Copy*>(user);
    // Appending never writes far past the end of what it read.
    if (static_cast<size_t>(offset) + count > c->bytes.size() + (1u << 20)) {
        return 0;
    }
    if (c->bytes.size() < static_cast<size_t>(offset) + count) {
        c->bytes.resize(static_cast<size_t>(offset) + count);
    }
    std::memcpy(c->bytes.data() + offset, buffer, static_cast<size_t>(count));
    return count;
}

// The callbacks pass through void*, so the compiler can't check their signatures against what the
// codec calls; a change to readCopy or writeCopy has to be matched by hand. Both get the same
// Copy, so reads see what earlier writes stored.
void appendPage(const uint8_t* data, size_t size) {
    Copy copy{std::vector<uint8_t>(data, data + size)};
    IPV_CompressProcess* h = nullptr;
    if (IPV_Compress_StartProcess(&h, nullptr, nullptr) != 0) {
        return;
    }
    IPV_Compress_SetCallback(h, IPV_Callback_Read, reinterpret_cast<void*>(&readCopy));
    IPV_Compress_SetCallback(h, IPV_Callback_ReadUser, &copy);
    IPV_Compress_SetCallback(h, IPV_Callback_Write, reinterpret_cast<void*>(&writeCopy));
    IPV_Compress_SetCallback(h, IPV_Callback_WriteUser, &copy);
    IPV_Compress_SetProp(h, IPV_Prop_BufferSize, 1024);
    IPV_Compress_SetProp(h, IPV_Prop_Width, 16);
    IPV_Compress_SetProp(h, IPV_Prop_Lines, 8);
    IPV_Compress_SetProp(h, IPV_Prop_ColourType, IPV_Colour_Bitonal);
    IPV_Compress_AppendPage(h);
    // Eight lines of 16 one-bit pixels, two bytes each, make the 16 bytes; a change of width or
    // line count above needs a new array size.
    const uint8_t lines[16] = {0xF0, 0x0F, 0xFF, 0x00, 0xAA, 0x55, 0xFF, 0xFF,
                               0x0F, 0xF0, 0x00, 0xFF, 0x55, 0xAA, 0xFF, 0x00};
    IPV_Compress_Compress(h, lines, nullptr, 8);
    IPV_Compress_EndProcess(h);
}

// Keeps one run of the fuzzer fast: pages larger than this are parsed and
// their layers read, but not composed.
constexpr int64_t kMaxComposedPixels = 1 << 22;

// Runs on a handle the caller has started and fed, and leaves ending it to the caller, even on the
// early return.
void exercise(IPV_DecompressProcess* h) {
    int status = 0;
    int32_t pages = 0;
    if (IPV_Decompress_GetNumberPages(h, &pages, &status) != 0 || status != 0) {
        return;
    }
    // At least page 0 is tried even when the count is 0 or negative, and at most three pages keep
    // the run short: 500 gives 3.
    const int32_t count = std::clamp(pages, 1, 3);
    for (int32_t page = 0; page < count; ++page) {
        if (IPV_Decompress_SetPage(h, page, &status) != 0 || status != 0) {
            continue;
        }
        // Starting from zero gives the size test below a defined value if a property can't be
        // read.
        int32_t width = 0;
        int32_t lines = 0;
        IPV_Decompress_GetProp(h, IPV_Prop_Width, &width, &status);
        IPV_Decompress_GetProp(h, IPV_Prop_Lines, &lines, &status);
        int32_t flags = 0;
        if (IPV_Decompress_GetLayers(h, &flags) != 0) {
            continue;
        }
        // Widened before multiplying, since 65536 by 65536 would overflow 32 bits. A page of
        // exactly 2048 by 2048 is still composed.
        if (static_cast<int64_t>(width) * lines > kMaxComposedPixels) {
            continue;
        }
        const int types[] = {IPV_Colour_Bitonal, IPV_Colour_Grey, IPV_Colour_RGB};
        for (int type : types) {
            IPV_Decompress_SetProp(h, IPV_Prop_ColourType, type, &status);
            // Three bytes for each RGB pixel along the longer side, so a line also fits once the
            // page is turned. A page of 100 by 200 gives 608 bytes, and the buffer holds four such
            // lines, 2432.
            const int32_t stride = 3 * std::max(width, lines) + 8;
            IPV_Decompress_SetProp(h, IPV_Prop_LineStride, stride, &status);
            IPV_Decompress_SetProp(h, IPV_Prop_BufferSize, stride * 4, &status);
            IPV_Rect whole{0, 0, 0, 0};
            IPV_Decompress_Merge(h, 1, 1, 1, 1, 1, &whole, &status, &flags);
            IPV_Rect half{0, 0, 0, 0};
            IPV_Decompress_Merge(h, 1, 0, 1, 1, 2, &half, &status, &flags);
            IPV_Decompress_Thumbnail(h, &status);
        }
        // No property is set again after the loop, so this last merge follows the RGB settings and
        // stride of its final round.
        IPV_Decompress_Rotation(h, 0, &status);
        IPV_Rect turned{0, 0, 0, 0};
        IPV_Decompress_Merge(h, 1, 1, 1, 2, 3, &turned, &status, &flags);
    }
}

} // namespace

// The pull and push passes each start and end their own process, so no decoder state passes
// between them; the append runs even if neither could start.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input{data, size};
    IPV_DecompressProcess* h = nullptr;
    if (IPV_Decompress_StartProcess(&h, nullptr, nullptr) == 0) {
        IPV_Decompress_SetCallback(h, IPV_Callback_Read, reinterpret_cast<void*>(&readInput));
        IPV_Decompress_SetCallback(h, IPV_Callback_ReadUser, &input);
        IPV_Decompress_SetCallback(h, IPV_Callback_Output, reinterpret_cast<void*>(&discard));
        exercise(h);
        IPV_Decompress_EndProcess(h);
    }
    if (IPV_Decompress_StartProcess(&h, nullptr, nullptr) == 0) {
        IPV_Decompress_SetCallback(h, IPV_Callback_Output, reinterpret_cast<void*>(&discard));
        // A third goes first: 10 bytes are split into 3 and 7, and inputs under 3 bytes make the
        // first piece empty.
        const int32_t first = static_cast<int32_t>(size / 3);
        IPV_Decompress_Decompress(h, data, first);
        int status = 0;
        // Asked for between the pieces, so that a page is selected while only part of the data has
        // arrived; the outcome is ignored and the rest is pushed anyway.
        IPV_Decompress_SetPage(h, 0, &status);
        IPV_Decompress_Decompress(h, data + first, static_cast<int32_t>(size) - first);
        exercise(h);
        IPV_Decompress_EndProcess(h);
    }
    appendPage(data, size);
    return 0;
}
