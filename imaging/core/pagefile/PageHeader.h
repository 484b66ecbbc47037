#pragma once
// The header and first directory of a page file (the image page), by kind
// of page: bilevel (198 bytes, strip from 198), 24-bit uncompressed (216
// bytes, strip from 216) and JPEG (228 bytes, one tile from 228).

#include "imaging/core/files/OpenFile.h"
#include "imaging/core/slots/ImageSlot.h"

#include <cstdint>

namespace tvx::kvscan {

inline constexpr uint32_t kBilevelHeaderBytes = 198;
inline constexpr uint32_t kRgbHeaderBytes = 216;
inline constexpr uint32_t kJpegHeaderBytes = 228;

enum class PageKind { None, Bilevel, Rgb, Jpeg, Layered };

// The page layout a slot is written with, or None for a type without one.
PageKind pageKindOf(const ImageSlot& s);

// Rows the page file holds: rows present, halved for doubled rows.
uint32_t pageRows(const ImageSlot& s);

// Fills the header of `kind` (kBilevelHeaderBytes ... bytes) from the slot.
// `finished` writes "II" instead of 0xFF 0xFF and the final row counts;
// `dataBytes` is the strip or tile length; `nextDirectory` the offset of the
// first private page or 0.
void buildPageHeader(uint8_t* out, PageKind kind, const ImageSlot& s, bool finished,
                     uint32_t dataBytes, uint32_t nextDirectory);
uint32_t pageHeaderBytes(PageKind kind);

// Writes the header and first directory at the output file's position.
// 1, or -3 (type without a page layout), -104.
int16_t WritePageHeader(int slot);
// The same on a file the caller holds.
int16_t writePageHeader(OpenFile& file, ImageSlot& s);

} // namespace tvx::kvscan
