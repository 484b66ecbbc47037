#pragma once
// Files for the loader's tests, made at test time: TIFF files of every kind
// the loader reads (through libtiff), and byte-level edits of them.

#include "imaging/core/tests/StringBytes.h"

#include "imaging/core/g4/tests/support/SamplePages.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/core/tests/CoreTestSupport.h"
#include "imaging/include/kvscan.h"
#include "testsupport/TempDir.h"

#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace tvx::kvscan::test {

namespace sample = tvx::g4::sample;
using sample::Bitmap;

struct TiffLayout {
    int width = 0;
    int height = 0;
    int bitsPerSample = 1;
    int samples = 1;
    int compression = COMPRESSION_CCITTFAX4;
    int photometric = PHOTOMETRIC_MINISWHITE;
    int rowsPerStrip = 0; // 0: one strip
    int fillOrder = FILLORDER_MSB2LSB;
    float xdpi = 300;
    float ydpi = 300;
    bool bigEndian = false;
    bool planar = false;             // samples in separate planes, each plane's rows in turn
    std::vector<uint16_t> colourMap; // 768 entries for a palette page
};

// Writes one page per `rows` entry (each height x row bytes), libtiff coding.
inline bool writeTiff(const std::string& path, const TiffLayout& layout,
                      const std::vector<std::vector<uint8_t>>& pages) {
    TIFF* tif = TIFFOpen(path.c_str(), layout.bigEndian ? "wb" : "wl");
    if (!tif) {
        return false;
    }
    const int planes = layout.planar ? layout.samples : 1;
    const std::size_t rowBytes =
        (static_cast<std::size_t>(layout.width) * layout.bitsPerSample * layout.samples / planes +
         7) /
        8;
    for (const auto& rows : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, layout.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, layout.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, layout.compression);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, layout.photometric);
        TIFFSetField(tif, TIFFTAG_FILLORDER, layout.fillOrder);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG,
                     layout.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                     layout.rowsPerStrip ? layout.rowsPerStrip : layout.height);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, layout.xdpi);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, layout.ydpi);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        if (!layout.colourMap.empty()) {
            TIFFSetField(tif, TIFFTAG_COLORMAP, layout.colourMap.data(),
                         layout.colourMap.data() + 256, layout.colourMap.data() + 512);
        }
        for (int plane = 0; plane < planes; ++plane) {
            for (int y = 0; y < layout.height; ++y) {
                const std::size_t at =
                    (static_cast<std::size_t>(plane) * layout.height + y) * rowBytes;
                if (TIFFWriteScanline(tif, const_cast<uint8_t*>(rows.data() + at), y,
                                      static_cast<uint16_t>(plane)) != 1) {
                    TIFFClose(tif);
                    return false;
                }
            }
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return true;
}

inline std::vector<uint8_t> bitmapBytes(const Bitmap& b) {
    return b.bits;
}

// The slot's bilevel rows (top first) as a bitmap.
inline Bitmap slotBitmap(int16_t slot) {
    const ImageSlot& s = *usedSlot(slot);
    Bitmap b(s.Width, s.Height);
    for (int y = 0; y < s.Height; ++y) {
        std::memcpy(b.row(y), slotRowFromTop(s, y), b.stride);
    }
    b.clearPadding();
    return b;
}

// A bilevel slot holding a page.
inline int16_t slotOf(const Bitmap& page, int xdpi = 300, int ydpi = 300) {
    const int16_t slot = KVCreateImage(nullptr, page.width, page.height, xdpi, ydpi, nullptr, 0);
    const ImageSlot& s = *usedSlot(slot);
    const int step = hasDoubledRows(s) ? 2 : 1;
    for (int y = 0; y < s.Height; ++y) {
        std::memcpy(slotRowFromTop(s, y), page.row(y / step), page.stride);
    }
    return slot;
}

// Position of the entry of `tag` in the little-endian directory at `dir`.
inline std::size_t entryAt(const std::string& f, std::size_t dir, uint16_t tag) {
    const uint32_t n = get16(f, dir);
    for (uint32_t i = 0; i < n; ++i) {
        if (get16(f, dir + 2 + 12 * i) == tag) {
            return dir + 2 + 12 * i;
        }
    }
    return std::string::npos;
}

} // namespace tvx::kvscan::test
