/*
 * Chooses the page layout for an image slot and builds its TIFF header, first directory and
 * out-of-line values at fixed positions in a byte buffer. The layout picked by pageKindOf selects
 * one builder, whose offsets must add up to the size pageHeaderBytes reports for that kind.
 * WritePageHeader looks up the slot and its file, then writePageHeader writes an unfinished header
 * with a data length of 0 and books the bytes in the slot. The same builders produce the final
 * header when they are given the real length and the next directory's offset.
 */
#include "imaging/core/pagefile/PageHeader.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/files/FileTable.h"
#include "imaging/core/pagefile/TiffWriting.h"
#include "imaging/core/slots/SlotTable.h"

#include <array>

namespace tvx::kvscan {

using namespace tiff;

// A non-colour type is judged by its low byte: 260 % 256 = 4 is bilevel and 268 % 256 = 12 is
// layered. Colour types are compared whole, so a colour slot of type 257 gets None although type 1
// gets Rgb.
PageKind pageKindOf(const ImageSlot& s) {
    if (s.Type == 12) {
        return PageKind::Layered;
    }
    if (!isColourSlot(s)) {
        int t = s.Type % 256;
        if (t >= 1 && t <= 4) {
            return PageKind::Bilevel;
        }
        return t == 12 ? PageKind::Layered : PageKind::None;
    }
    if (s.Type == 1) {
        return PageKind::Rgb;
    }
    if (s.Type >= 400 && s.Type <= 500) {
        return PageKind::Jpeg;
    }
    return PageKind::None;
}

// A doubled slot with 2000 rows appended gives 1000 page rows; an odd count rounds down.
uint32_t pageRows(const ImageSlot& s) {
    return hasDoubledRows(s) ? s.RowsAppended / 2u : s.RowsAppended;
}

uint32_t pageHeaderBytes(PageKind kind) {
    switch (kind) {
    case PageKind::Bilevel:
        return kBilevelHeaderBytes;
    case PageKind::Rgb:
        return kRgbHeaderBytes;
    case PageKind::Jpeg:
        return kJpegHeaderBytes;
    default:
        return 0;
    }
}

namespace {
// Low bytes 2 and 3 both become TIFF compression 3 (Group 3); 1 is uncompressed and 4 is Group 4.
uint32_t bilevelCompression(const ImageSlot& s) {
    int t = s.Type % 256;
    return t == 1 ? 1 : t == 4 ? 4 : 3;
}

// The 8 header bytes, 2 count bytes, 14 entries of 12 bytes and 4 bytes of next offset end at 182.
// The two resolutions take 8 bytes each from there, so the strip starts at 198. Another entry
// would shift these offsets and kBilevelHeaderBytes by 12.
void buildBilevel(uint8_t* out, const ImageSlot& s, bool finished, uint32_t dataBytes,
                  uint32_t next) {
    putHeader(out, finished);
    uint32_t rows = pageRows(s);
    DirectoryWriter d(out + 8, 14);
    d.longValue(254, 0);
    d.longValue(256, s.Width);
    d.longValue(257, rows);
    d.shortValue(258, 1);
    d.shortValue(259, bilevelCompression(s));
    // The whole type is compared here, so type 4 with the flag set writes 1, while type 260 keeps
    // 0 (white is zero).
    d.shortValue(262, (s.Type == 4 && s.InvertFlag == 1) ? 1 : 0);
    d.shortValue(266, 1);
    d.longValue(273, kBilevelHeaderBytes);
    d.shortValue(277, 1);
    d.longValue(278, finished ? rows : 60);
    d.longValue(279, dataBytes);
    d.entry(282, kRational, 1, 182);
    d.entry(283, kRational, 1, 190);
    d.shortValue(296, 2);
    d.next(next);
    putRational(out + 182, s.DpiX, 1);
    putRational(out + 190, s.DpiY, 1);
}

void buildRgb(uint8_t* out, const ImageSlot& s, bool finished, uint32_t dataBytes, uint32_t next) {
    putHeader(out, finished);
    uint32_t rows = pageRows(s);
    DirectoryWriter d(out + 8, 15);
    d.longValue(254, 0);
    d.longValue(256, s.Width);
    d.longValue(257, rows);
    // Three 16-bit values do not fit an entry's four value bytes, so they lie behind the directory
    // at 8 + 2 + 15 * 12 + 4 = 194.
    d.entry(258, kShort, 3, 194);
    d.shortValue(259, 1);
    d.shortValue(262, 2);
    d.shortValue(266, 1);
    d.longValue(273, kRgbHeaderBytes);
    d.shortValue(277, 3);
    d.longValue(278, rows);
    d.longValue(279, dataBytes);
    d.entry(282, kRational, 1, 200);
    d.entry(283, kRational, 1, 208);
    d.shortValue(284, 1);
    d.shortValue(296, 2);
    d.next(next);
    le::put16(out + 194, 8);
    le::put16(out + 196, 8);
    le::put16(out + 198, 8);
    putRational(out + 200, s.DpiX, 1);
    putRational(out + 208, s.DpiY, 1);
}

void buildJpeg(uint8_t* out, const ImageSlot& s, bool finished, uint32_t dataBytes, uint32_t next) {
    putHeader(out, finished);
    uint32_t rows = pageRows(s);
    bool threeSamples = s.RequestedSamplesPerPixel > 1;
    DirectoryWriter d(out + 8, 16);
    d.longValue(254, 0);
    d.longValue(256, s.Width);
    d.longValue(257, rows);
    // One sample depth fits inside the entry, three need the offset 206. The six bytes at 206 are
    // filled in both cases, which keeps the tile at 228.
    if (threeSamples) {
        d.entry(258, kShort, 3, 206);
    } else {
        d.shortValue(258, 8);
    }
    d.shortValue(259, 7);
    d.shortValue(262, 6);
    d.shortValue(277, s.RequestedSamplesPerPixel);
    d.entry(282, kRational, 1, 212);
    d.entry(283, kRational, 1, 220);
    d.shortValue(284, 1);
    d.shortValue(296, 2);
    d.shortValue(322, s.Width);
    d.shortValue(323, rows);
    d.longValue(324, kJpegHeaderBytes);
    d.longValue(325, dataBytes);
    d.shortValue(512, 1);
    d.next(next);
    le::put16(out + 206, 8);
    le::put16(out + 208, 8);
    le::put16(out + 210, 8);
    putRational(out + 212, s.DpiX, 1);
    putRational(out + 220, s.DpiY, 1);
}
} // namespace

void buildPageHeader(uint8_t* out, PageKind kind, const ImageSlot& s, bool finished,
                     uint32_t dataBytes, uint32_t nextDirectory) {
    switch (kind) {
    case PageKind::Bilevel:
        buildBilevel(out, s, finished, dataBytes, nextDirectory);
        break;
    case PageKind::Rgb:
        buildRgb(out, s, finished, dataBytes, nextDirectory);
        break;
    case PageKind::Jpeg:
        buildJpeg(out, s, finished, dataBytes, nextDirectory);
        break;
    default:
        break;
    }
}

int16_t writePageHeader(OpenFile& file, ImageSlot& s) {
    PageKind kind = pageKindOf(s);
    if (kind == PageKind::Layered) {
        return rc::Ok; // the layered coder writes its own file
    }
    if (kind == PageKind::None) {
        return rc::BadArgument;
    }
    // Sized for the largest of the three headers; a smaller kind writes just its own `bytes`.
    std::array<uint8_t, kJpegHeaderBytes> header{};
    uint32_t bytes = pageHeaderBytes(kind);
    buildPageHeader(header.data(), kind, s, false, 0, 0);
    if (!file.write(header.data(), bytes)) {
        return rc::WriteFailed;
    }
    s.FileBytes += bytes;
    // Taken after the write, so the offset is that of the first data byte behind the header.
    if (kind != PageKind::Bilevel) {
        s.DataOffset = static_cast<uint32_t>(file.position());
    }
    return rc::Ok;
}

int16_t WritePageHeader(int slot) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    OpenFile* file = openFileOf(s->OutputFile);
    // Tested before the file pointer, because a layered slot succeeds here even without an open
    // file.
    if (pageKindOf(*s) == PageKind::Layered) {
        return rc::Ok;
    }
    if (file == nullptr) {
        return pageKindOf(*s) == PageKind::None ? rc::BadArgument : rc::WriteFailed;
    }
    return writePageHeader(*file, *s);
}

} // namespace tvx::kvscan
