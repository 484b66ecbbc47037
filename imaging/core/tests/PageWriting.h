#pragma once
// Stands in for the streamed page writer in tests: puts coded rows behind
// the header of a slot's page file and sets the counters the writer keeps.

#include "imaging/core/files/FileTable.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/core/tests/CoreTestSupport.h"
#include "imaging/core/tests/TiffCheck.h"

#include <string>
#include <vector>

namespace tvx::kvscan::test {

inline void appendCodedData(int16_t slot, const std::vector<uint8_t>& data) {
    ImageSlot& s = *usedSlot(slot);
    OpenFile* file = openFileOf(s.OutputFile);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->writeAt(s.FileBytes, data.data(), data.size()));
    file->seek(s.FileBytes + data.size());
    s.FileBytes += static_cast<uint32_t>(data.size());
    s.CodedBytes += static_cast<uint32_t>(data.size());
    s.RowsAppended = s.Height;
}

// The slot's page rows, top first, packed ((width + 7) / 8 bytes each);
// every other row of a doubled slot.
inline std::vector<uint8_t> packedRows(int16_t slot) {
    const ImageSlot& s = *usedSlot(slot);
    std::vector<uint8_t> out;
    int step = hasDoubledRows(s) ? 2 : 1;
    for (int y = 0; y < s.Height; y += step) {
        const uint8_t* row = slotRowFromTop(s, y);
        out.insert(out.end(), row, row + (s.Width + 7) / 8);
    }
    return out;
}

// Group 4 code of the slot's page rows, made by libtiff.
inline std::vector<uint8_t> libtiffGroup4(int16_t slot, const std::string& scratch) {
    const ImageSlot& s = *usedSlot(slot);
    std::vector<uint8_t> rows = packedRows(slot);
    const uint32_t rowBytes = (s.Width + 7u) / 8u;
    const uint32_t height = static_cast<uint32_t>(rows.size() / rowBytes);
    {
        TiffPtr t = openTiff(scratch, "w");
        TIFFSetField(t.get(), TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(s.Width));
        TIFFSetField(t.get(), TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(t.get(), TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(t.get(), TIFFTAG_ROWSPERSTRIP, height);
        for (uint32_t y = 0; y < height; ++y) {
            TIFFWriteScanline(t.get(), rows.data() + y * rowBytes, y, 0);
        }
    }
    TiffPtr t = openTiff(scratch);
    auto size = static_cast<std::size_t>(TIFFRawStripSize(t.get(), 0));
    std::vector<uint8_t> code(size);
    TIFFReadRawStrip(t.get(), 0, code.data(), static_cast<tmsize_t>(size));
    return code;
}

} // namespace tvx::kvscan::test
