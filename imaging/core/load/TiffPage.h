#pragma once
// The tags of one TIFF directory that the loader uses, read with their
// defaults and checked against the page they came from.

#include "imaging/core/cluster/PageSource.h"
#include "imaging/core/pagefile/TiffDirectory.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tvx::kvscan::load {

// An array of offsets or byte counts (StripOffsets, StripByteCounts).
struct ValueArray {
    bool present = false;
    uint16_t type = 0; // 3 SHORT or 4 LONG
    uint32_t count = 0;
    uint32_t value = 0;             // the single value, or where the array lies
    std::array<uint8_t, 4> field{}; // the entry's value field as stored
};

struct TiffPage {
    uint32_t width = 1728;
    uint32_t height = 2303;
    uint32_t bitsPerSample = 1;
    std::optional<uint32_t> compression;
    // Absent: white-is-zero for a bilevel page (as fax pages are written),
    // black-is-zero for a grey page; only a value given says otherwise.
    std::optional<uint32_t> photometric;
    uint32_t fillOrder = 1;
    uint32_t samplesPerPixel = 1;
    uint32_t planarConfiguration = 1; // 2: each sample in a plane of its own
    std::optional<uint32_t> rowsPerStrip;
    ValueArray stripOffsets;
    ValueArray stripByteCounts;
    uint32_t xdpi = 300;
    uint32_t ydpi = 300;
    std::optional<uint32_t> tileOffset;
    std::optional<uint32_t> tileByteCount;
    // Channels red, green, blue of 256 entries each (16-bit values).
    std::optional<std::array<uint16_t, 768>> colourMap;

    // The marks of a layered page.
    bool layeredName = false;        // DocumentName "QPV" + NUL
    bool layeredDescription = false; // ImageDescription of count 4
    uint32_t layeredDescriptionValue = 0;
    bool hasPageNumber = false;
    bool isLayered() const { return layeredName && layeredDescription && hasPageNumber; }
};

// Reads the tags of `dir`; values that lie outside the directory are read
// from the page. 1, -503 (a damaged value, a page file never finished, tile
// counts other than 1) or a read error.
int16_t readTiffPage(const PageSource& page, const tiff::Directory& dir, TiffPage& out);

// A SHORT or LONG array of `count` entries (each below the page size).
// 1, -503 or a read error.
int16_t readValueArray(const PageSource& page, bool bigEndian, const ValueArray& array,
                       std::vector<uint32_t>& out);

} // namespace tvx::kvscan::load
