/*
 * Turns bitmaps and bare Group 4 strips into complete TIFFs in memory and back, with libtiff doing
 * the coding through callbacks on a byte vector. Coding a page writes a TIFF and then lifts its
 * raw strip out; decoding wraps a strip in a new TIFF and reads that as scanlines. Both directions
 * share one set of page fields, which puts the whole page in strip 0. The byte vector belongs to
 * the stream object, which has to outlive the TIFF handle opened on it.
 */
#include "imaging/core/g4/tests/support/LibTiffG4.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

namespace tvx::g4::libtiff {

namespace {

// A growable file in memory behind libtiff's client procedures.
struct MemoryStream {
    std::vector<std::uint8_t> bytes;
    std::uint64_t position = 0;

    static tmsize_t read(thandle_t h, void* buf, tmsize_t size) {
        auto* s = static_cast<MemoryStream*>(h);
        // A seek may leave the position past the end; returning here also keeps the unsigned
        // subtraction below from wrapping.
        if (s->position >= s->bytes.size()) {
            return 0;
        }
        const auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size),
                                               s->bytes.size() - s->position);
        std::memcpy(buf, s->bytes.data() + s->position, n);
        s->position += n;
        return static_cast<tmsize_t>(n);
    }
    static tmsize_t write(thandle_t h, void* buf, tmsize_t size) {
        auto* s = static_cast<MemoryStream*>(h);
        const auto end = s->position + static_cast<std::uint64_t>(size);
        // Grows only when the write passes the end, so libtiff can go back and patch earlier
        // bytes: with 100 bytes held, 4 written at position 4 end at 8 and the size stays 100.
        if (end > s->bytes.size()) {
            s->bytes.resize(end);
        }
        std::memcpy(s->bytes.data() + s->position, buf, static_cast<std::size_t>(size));
        s->position = end;
        return size;
    }
    static toff_t seek(thandle_t h, toff_t off, int whence) {
        auto* s = static_cast<MemoryStream*>(h);
        std::uint64_t base = whence == SEEK_CUR   ? s->position
                             : whence == SEEK_END ? s->bytes.size()
                                                  : 0;
        // toff_t is unsigned, so a negative offset arrives wrapped and the addition wraps it back:
        // position 10 with -4 gives 6.
        s->position = base + off;
        return s->position;
    }
    // Frees nothing, so the bytes can still be taken after TIFFClose.
    static int close(thandle_t) { return 0; }
    static toff_t size(thandle_t h) { return static_cast<MemoryStream*>(h)->bytes.size(); }
    // Reading maps the bytes, so that libtiff decodes a strip where it lies
    // instead of copying it first (as it reads a file it can map).
    static int map(thandle_t h, void** base, toff_t* size) {
        auto* s = static_cast<MemoryStream*>(h);
        *base = s->bytes.data();
        *size = s->bytes.size();
        return 1;
    }
    // Nothing to release: the mapping is the vector's own storage.
    static void unmap(thandle_t, void*, toff_t) {}

    TIFF* open(const char* mode) {
        // libtiff keeps `this` as its client handle, so the stream must not move while the TIFF is
        // open.
        return TIFFClientOpen("memory", mode, this, read, write, seek, close, size, map, unmap);
    }
};

void quietLibTiff() {
    // The handlers are global to the process; the static initializer sets them once, and failures
    // then show only in return values.
    static const bool done = [] {
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandler(nullptr);
        return true;
    }();
    (void)done;
}

void setPageFields(TIFF* tif, int width, int height) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
}

} // namespace

std::vector<std::uint8_t> writeTiff(const sample::Bitmap& page) {
    quietLibTiff();
    MemoryStream stream;
    TIFF* tif = stream.open("w");
    setPageFields(tif, page.width, page.height);
    TIFFWriteEncodedStrip(tif, 0, const_cast<std::uint8_t*>(page.bits.data()),
                          static_cast<tmsize_t>(page.bits.size()));
    // Closing writes out the directory, so the bytes form a complete TIFF only after this call.
    TIFFClose(tif);
    return std::move(stream.bytes);
}

std::vector<std::uint8_t> wrapStrip(std::span<const std::uint8_t> code, int width, int height) {
    quietLibTiff();
    MemoryStream stream;
    TIFF* tif = stream.open("w");
    setPageFields(tif, width, height);
    TIFFWriteRawStrip(tif, 0, const_cast<std::uint8_t*>(code.data()),
                      static_cast<tmsize_t>(code.size()));
    TIFFClose(tif);
    return std::move(stream.bytes);
}

std::vector<std::uint8_t> rawStrip(std::span<const std::uint8_t> tiff) {
    quietLibTiff();
    MemoryStream stream{{tiff.begin(), tiff.end()}, 0};
    TIFF* tif = stream.open("r");
    if (!tif) {
        return {};
    }
    // Points into libtiff's own array, so it is used only before TIFFClose.
    const uint64_t* counts = nullptr;
    std::vector<std::uint8_t> code;
    if (TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) && counts) {
        code.resize(counts[0]);
        TIFFReadRawStrip(tif, 0, code.data(), static_cast<tmsize_t>(code.size()));
    }
    TIFFClose(tif);
    return code;
}

std::optional<sample::Bitmap> readTiff(std::span<const std::uint8_t> tiff) {
    quietLibTiff();
    MemoryStream stream{{tiff.begin(), tiff.end()}, 0};
    TIFF* tif = stream.open("r");
    if (!tif) {
        return std::nullopt;
    }
    uint32_t width = 0, height = 0;
    // This value stands if the file has no photometric tag.
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    sample::Bitmap page(static_cast<int>(width), static_cast<int>(height));
    // TIFFReadScanline fills a whole scanline, so its size has to match the row it writes into.
    bool ok = TIFFScanlineSize(tif) == static_cast<tmsize_t>(page.stride);
    // Row by row, so that any strip layout reads.
    for (uint32_t y = 0; ok && y < height; ++y) {
        ok = TIFFReadScanline(tif, page.row(static_cast<int>(y)), y) == 1;
    }
    TIFFClose(tif);
    if (!ok) {
        return std::nullopt;
    }
    // Here 0 bits are black, the reverse of Bitmap. Inverting flips the padding bits too, so the
    // padding is cleared afterwards.
    if (photometric == PHOTOMETRIC_MINISBLACK) {
        for (auto& b : page.bits) {
            b = static_cast<std::uint8_t>(~b);
        }
    }
    page.clearPadding();
    return page;
}

std::vector<std::uint8_t> encode(const sample::Bitmap& page) {
    return rawStrip(writeTiff(page));
}

std::optional<sample::Bitmap> decode(std::span<const std::uint8_t> code, int width, int height) {
    return readTiff(wrapStrip(code, width, height));
}

// Lives on the heap, which keeps the stream's address fixed for the open handle.
struct MemoryTiffReader::State {
    MemoryStream stream;
    TIFF* tif = nullptr;
};

MemoryTiffReader::MemoryTiffReader(std::vector<std::uint8_t> tiff)
    : state_(std::make_unique<State>()) {
    quietLibTiff();
    // The bytes must be in place before opening, since libtiff reads the header and maps them
    // then.
    state_->stream.bytes = std::move(tiff);
    state_->tif = state_->stream.open("r");
}

MemoryTiffReader::~MemoryTiffReader() {
    if (state_->tif) {
        TIFFClose(state_->tif);
    }
}

// True only if exactly `size` bytes were decoded; a failed open, an error or a shorter strip gives
// false.
bool MemoryTiffReader::decodeStrip(std::uint8_t* out, std::size_t size) {
    return state_->tif && TIFFReadEncodedStrip(state_->tif, 0, out, static_cast<tmsize_t>(size)) ==
                              static_cast<tmsize_t>(size);
}

} // namespace tvx::g4::libtiff
