#include "codec/mask/MaskCoder.h"

#include "codec/Result.h"
#include "codec/mask/MaskScramble.h"
#include "codec/tiff/TiffSupport.h"
#include "platform/bytes/BigEndian.h"

#include <algorithm>
#include <cstring>
extern "C" {
#include <jbig.h>
}

namespace pvc {

namespace {

constexpr size_t kJbigHeaderBytes = 20;
constexpr size_t kScrambleChunk = 4096;

struct JbigOutput {
    ByteWriter* out;
    uint32_t state;
};

void jbigChunk(unsigned char* start, size_t length, void* context) {
    auto* ctx = static_cast<JbigOutput*>(context);
    uint8_t copy[kScrambleChunk];
    while (length > 0 && !ctx->out->failed) {
        size_t n = std::min(length, kScrambleChunk);
        std::memcpy(copy, start, n);
        maskScramble(ctx->state, copy, n);
        ctx->out->append(copy, n);
        start += n;
        length -= n;
    }
}

// Ends a JBIG decoder state on every path.
struct JbigDecoder {
    jbg_dec_state state;
    JbigDecoder() { jbg_dec_init(&state); }
    ~JbigDecoder() { jbg_dec_free(&state); }
};

// The coded bytes of a TIFF's strips that lie inside the `count` bytes
// held: what the rows are decoded from.
uint64_t codedBytesHeld(TIFF* tiff, size_t count) {
    uint64_t held = 0;
    const uint32_t strips = TIFFNumberOfStrips(tiff);
    for (uint32_t s = 0; s < strips; ++s) {
        const uint64_t offset = TIFFGetStrileOffset(tiff, s);
        const uint64_t bytes = TIFFGetStrileByteCount(tiff, s);
        if (offset < count) {
            held += std::min<uint64_t>(bytes, count - offset);
        }
    }
    return held;
}

} // namespace

int maskWriteJbig(const uint8_t* plane, uint32_t width, uint32_t height, uint32_t resolution,
                  ByteWriter& out) {
    JbigOutput ctx{&out, maskScrambleSeed(width, height, resolution)};
    unsigned char* planes[1] = {const_cast<unsigned char*>(plane)};
    jbg_enc_state encoder;
    jbg_enc_init(&encoder, width, height, 1, planes, jbigChunk, &ctx);
    jbg_enc_out(&encoder);
    jbg_enc_free(&encoder);
    return out.failed ? kErrCoder : kOk;
}

int maskWriteGroup4(const Allocator& allocator, const uint8_t* plane, uint32_t width,
                    uint32_t height, uint32_t resolution, uint16_t photometric, ByteWriter& out) {
    MemorySink sink(&allocator);
    TiffHandle tiff;
    if (!tiff.openWrite(sink)) {
        return kErrCoder;
    }
    TIFF* t = tiff.get();
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, "Dummy Image");
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(resolution));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(resolution));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    tmsize_t bytes = static_cast<tmsize_t>(maskRowBytes(width) * height);
    if (TIFFWriteEncodedStrip(t, 0, const_cast<uint8_t*>(plane), bytes) < 0 || sink.failed) {
        return kErrCoder;
    }
    // The strip's bytes are all the mask needs; the library's directory,
    // written when it closes, stays in the sink and is dropped.
    uint64_t offset = TIFFGetStrileOffset(t, 0);
    uint64_t count = TIFFGetStrileByteCount(t, 0);
    if (offset > sink.size || count > sink.size - offset) {
        return kErrCoder;
    }
    if (!out.append(sink.block.data() + offset, count)) {
        return kErrCoder;
    }
    return kOk;
}

int maskReadJbig(const Allocator& allocator, const uint8_t* stream, size_t count, uint32_t width,
                 uint32_t height, uint32_t resolution, Block& mask) {
    uint64_t rowBytes = maskRowBytes(width);
    if (width == 0 || height == 0 || rowBytes * height > kMaxMaskPlaneBytes ||
        count < kJbigHeaderBytes) {
        return kErrBadData;
    }
    Block copy(&allocator);
    int rc = copy.allocate(count);
    if (rc != 0) {
        return rc;
    }
    std::memcpy(copy.data(), stream, count);
    uint32_t state = maskScrambleSeed(width, height, resolution);
    maskScramble(state, copy.data(), count);
    // The header must describe the directory's page before the decoder runs.
    if (tvx::be::u32(copy.data() + 4) != width || tvx::be::u32(copy.data() + 8) != height ||
        copy.data()[2] != 1) {
        return kErrBadData;
    }
    JbigDecoder decoder;
    jbg_dec_maxsize(&decoder.state, width, height);
    size_t consumed = 0;
    int result = jbg_dec_in(&decoder.state, copy.data(), count, &consumed);
    if (result != JBG_EOK || consumed != count || jbg_dec_getwidth(&decoder.state) != width ||
        jbg_dec_getheight(&decoder.state) != height) {
        return kErrBadData;
    }
    const unsigned char* image = jbg_dec_getimage(&decoder.state, 0);
    if (image == nullptr || jbg_dec_getsize(&decoder.state) != rowBytes * height) {
        return kErrBadData;
    }
    rc = mask.allocate(rowBytes * height);
    if (rc != 0) {
        return rc;
    }
    for (uint64_t i = 0; i < rowBytes * height; ++i) {
        mask.data()[i] = static_cast<uint8_t>(~image[i]);
    }
    return kOk;
}

int maskReadCcitt(const uint8_t* tiffBytes, size_t count, uint32_t width, uint32_t height,
                  bool invert, const AbortPoll& abort, Block& mask, uint32_t& row) {
    uint64_t rowBytes = maskRowBytes(width);
    if (width == 0 || height == 0 || rowBytes * height > kMaxMaskPlaneBytes) {
        return kErrBadData;
    }
    MemorySource source{tiffBytes, count, 0};
    TiffHandle tiff;
    if (!tiff.openRead(source)) {
        return kErrBadData;
    }
    uint32_t w = 0;
    uint32_t h = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &h);
    if (w != width || h != height ||
        static_cast<uint64_t>(TIFFScanlineSize64(tiff.get())) != rowBytes) {
        return kErrBadData;
    }
    // Every CCITT coding spends at least a bit on a row (a row like the one
    // above it is a single vertical code in Group 4): a page of more rows
    // than its coded data has bits cannot be in the data, and is refused
    // before its plane is allocated.
    if (height > 8 * codedBytesHeld(tiff.get(), count)) {
        return kErrBadData;
    }
    if (row == 0 || mask.size() != rowBytes * height) {
        row = 0;
        int rc = mask.allocate(rowBytes * height);
        if (rc != 0) {
            return rc;
        }
    }
    // Coded rows can only be read in order: rows kept from an earlier, stopped
    // call are decoded again into a scratch row and dropped.
    if (row > 0) {
        Block scratch(mask.allocator());
        int rc = scratch.allocate(static_cast<size_t>(rowBytes));
        if (rc != 0) {
            return rc;
        }
        for (uint32_t r = 0; r < row; ++r) {
            if (TIFFReadScanline(tiff.get(), scratch.data(), r, 0) < 0) {
                row = 0;
                return kErrBadData;
            }
        }
    }
    for (; row < height; ++row) {
        uint8_t* line = mask.data() + rowBytes * row;
        if (TIFFReadScanline(tiff.get(), line, row, 0) < 0) {
            row = 0;
            return kErrBadData;
        }
        if (invert) {
            for (uint64_t i = 0; i < rowBytes; ++i) {
                line[i] = static_cast<uint8_t>(~line[i]);
            }
        }
        if (abort.stop()) {
            ++row;
            return kErrAborted;
        }
    }
    return kOk;
}

} // namespace pvc
