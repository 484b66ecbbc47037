#pragma once
// What kvscan changes in a layered page after the codec has written it, and
// how a reader puts the codec's bytes back. The codec's first directory
// gets the marks by which the loader knows a layered page ("QPV" as
// DocumentName, the codec's second directory kept in ImageDescription), its
// next-directory field points to kvscan's tail page (KV_FPC and the extra
// data), and the vertical resolution is corrected where it differs from the
// horizontal one.

#include "imaging/core/pagefile/TiffDirectory.h"
#include "imaging/core/palvera/PvCallbacks.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tvx::kvscan::palvera {

inline constexpr uint32_t kFirstDirectoryAt = 8;
inline constexpr uint32_t kTailDirectoryBytes = 30;
inline constexpr uint32_t kTailNameBytes = 8; // "KV_FPC" and two zero bytes

// The places of the first directory that the marks touch, as page offsets.
struct FirstDirectory {
    uint32_t nextFieldAt = 0;
    uint32_t nextValue = 0;
    uint32_t nameEntryAt = 0;
    uint32_t descriptionEntryAt = 0;
    uint32_t descriptionValue = 0;
    std::optional<uint32_t> xResolutionAt; // where the rationals lie
    std::optional<uint32_t> yResolutionAt;
    uint32_t xNumerator = 0;
};

// Reads the first directory of a little-endian page whose first directory
// is at offset 8. 1; -1 when the page does not start "II", 42, 8; -503 when
// the directory, its DocumentName or ImageDescription entry is missing or
// does not lie within what could be read.
int16_t readFirstDirectory(const tiff::ReadAt& read, FirstDirectory& out);

// kvscan's bytes for the four places: the tail's offset in the
// next-directory field, "QPV" with count 4 as DocumentName, the codec's
// second directory with count 4 as ImageDescription, and, when given, the
// YResolution numerator.
RestorationRecord kvscanMarks(const FirstDirectory& dir, uint32_t tailAt,
                              std::optional<uint32_t> yNumerator);

// The codec's bytes for the same places, as a page marked by kvscan shows
// them: the next-directory field from ImageDescription, count 1 and value 0
// for both names, and the YResolution numerator equal to the horizontal
// one (the codec writes one resolution for both).
RestorationRecord codecBytesOf(const FirstDirectory& dir);

// Where the tail page starts after the codec's end of data: on an even
// offset, as TIFF directories must.
uint32_t tailPosition(uint32_t endOfData);

// The tail page at `tailAt`: a two-entry directory (ImageDescription
// "KV_FPC", Software the extra data), the name, the extra data. Empty when
// it would not fit into 32-bit offsets or the extra data is longer than a
// TIFF count of it can be kept in 16 bits.
std::vector<uint8_t> buildTailPage(uint32_t tailAt, const std::vector<uint8_t>& extraData);

// The extra data of a slot without an index record.
std::vector<uint8_t> emptyExtraData();

} // namespace tvx::kvscan::palvera
