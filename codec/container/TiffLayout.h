// Numbers of the page container that are part of the file format.
#pragma once

#include <cstdint>

namespace pvc::tiff {

inline constexpr uint16_t kMagic = 42;
inline constexpr uint32_t kFirstDirectory = 8;
inline constexpr uint32_t kHeaderBytes = 8;
inline constexpr uint32_t kEntryBytes = 12;
inline constexpr uint32_t kMaxEntries = 170;
inline constexpr uint32_t kMaxFieldType = 12;

inline constexpr uint16_t kTagWidth = 256;
inline constexpr uint16_t kTagHeight = 257;
inline constexpr uint16_t kTagBits = 258;
inline constexpr uint16_t kTagCompression = 259;
inline constexpr uint16_t kTagPhotometric = 262;
inline constexpr uint16_t kTagDocumentName = 269;
inline constexpr uint16_t kTagDescription = 270;
inline constexpr uint16_t kTagStripOffsets = 273;
inline constexpr uint16_t kTagOrientation = 274;
inline constexpr uint16_t kTagSamples = 277;
inline constexpr uint16_t kTagStripBytes = 279;
inline constexpr uint16_t kTagXResolution = 282;
inline constexpr uint16_t kTagYResolution = 283;
inline constexpr uint16_t kTagPageNumber = 297;
inline constexpr uint16_t kTagLayerName = 37637;

inline constexpr uint16_t kTypeByte = 1;
inline constexpr uint16_t kTypeAscii = 2;
inline constexpr uint16_t kTypeShort = 3;
inline constexpr uint16_t kTypeLong = 4;
inline constexpr uint16_t kTypeRational = 5;

// Bytes of one directory with n entries: count, entries, next offset.
inline constexpr uint32_t directoryBytes(uint32_t entries) {
    return 2 + kEntryBytes * entries + 4;
}

// Size in bytes of one value of a TIFF field type (0 for an unknown type).
inline uint32_t typeSize(uint16_t type) {
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1;
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
        return 4;
    case 5:
    case 10:
    case 12:
        return 8;
    default:
        return 0;
    }
}

} // namespace pvc::tiff
