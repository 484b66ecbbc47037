/*
 * Lays out the pages and the extra-data block that follow the image data of a page file. For a
 * bilevel page, buildBilevelPrivatePages fills one memory buffer, with WriteThumbnailPlane
 * splitting the thumbnail's gray levels into two one-bit pages. For a colour page,
 * writeColourPrivatePages works on the file itself, because the length of the JPEG thumbnail has
 * to be known before the directories can be completed. In both cases the first private directory
 * points to the block through its Software entry (305), and the second one ends the chain.
 */
#include "imaging/core/pagefile/PrivatePages.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/pagefile/JpegSlotWriter.h"
#include "imaging/core/pagefile/TiffWriting.h"
#include "imaging/core/slots/SlotTable.h"

#include <cstring>

namespace tvx::kvscan {

using namespace tiff;

namespace {
// Each directory size is 2 count bytes, 12 per entry and 4 for the next offset: 13 entries give
// 162, 12 give 150, 15 give 186 and 11 give 138. Change a size together with the entries its
// directory writes, since the data behind it is placed by it.
constexpr uint32_t kFp1DirectoryBytes = 162;
constexpr uint32_t kFp0DirectoryBytes = 150;
constexpr uint32_t kDescriptionBytes = 8;
constexpr uint32_t kFpsDirectoryBytes = 186;
constexpr uint32_t kFpdDirectoryBytes = 138;
constexpr uint32_t kPlaneRowBytes = 14;

// Copies exactly six characters, so the name must have at least that many; the two zero bytes left
// over terminate the text.
void putDescription(uint8_t* p, const char* name) {
    std::memset(p, 0, kDescriptionBytes);
    std::memcpy(p, name, 6);
}

// `p` is where the directory goes in memory and `at` is its position in the file, from which the
// stored offsets are computed. The description and then the plane must follow the directory
// directly. `blockAt` and `blockLength` are used only with `withSoftware`.
void planeDirectory(uint8_t* p, uint32_t at, bool withSoftware, uint32_t blockAt,
                    uint32_t blockLength, uint32_t next) {
    uint32_t dirBytes = withSoftware ? kFp1DirectoryBytes : kFp0DirectoryBytes;
    DirectoryWriter d(p, withSoftware ? 13 : 12);
    d.longValue(254, 1);
    d.longValue(256, kThumbnailWidth);
    d.longValue(257, kThumbnailHeight);
    d.shortValue(258, 1);
    d.shortValue(259, 1);
    d.shortValue(262, 0);
    d.shortValue(266, 1);
    d.entry(270, kAscii, kDescriptionBytes, at + dirBytes);
    d.entry(273, kLong, 1, at + dirBytes + kDescriptionBytes);
    d.shortValue(277, 1);
    d.longValue(278, kThumbnailHeight);
    d.entry(279, kLong, 1, kPlaneBytes);
    if (withSoftware) {
        d.entry(305, kAscii, blockLength, blockAt);
    }
    d.next(next);
}
} // namespace

// Level 1 sets its bit in the low plane, level 2 in the high plane, and levels 3 and 4 in both, so
// the two planes together hold the level as a two-bit number. `buffer` must have room for
// kPlaneBytes. The return value is that byte count or a negative code, so callers test for less
// than 0.
int WriteThumbnailPlane(uint8_t* buffer, int slot, bool high) {
    ImageSlot* page = usedSlot(slot);
    if (page == nullptr) {
        return rc::BadSlot;
    }
    ImageSlot* thumb = usedSlot(page->ThumbnailSlot);
    if (page->ThumbnailSlot == 0 || thumb == nullptr) {
        return rc::BadRecord;
    }
    if (globalLock(thumb->Segments[0]) == nullptr) {
        return rc::LockFailed;
    }
    const bool colour = isColourSlot(*thumb);
    for (int y = 0; y < kThumbnailHeight; ++y) {
        const uint8_t* levels = slotRowFromTop(*thumb, y);
        uint8_t* out = buffer + y * kPlaneRowBytes;
        std::memset(out, 0, kPlaneRowBytes);
        for (int x = 0; x < kThumbnailWidth; ++x) {
            uint8_t level = levels[colour ? 3 * x : x];
            if (colour) { // a gray thumbnail of a colour slot: back to levels
                // The first byte of the pixel stands for all three. Brighter means a lower level:
                // 213 gives 0, 200 gives 1, 43 gives 2 and 42 gives 3.
                level = level >= 213 ? 0 : level >= 128 ? 1 : level >= 43 ? 2 : 3;
            }
            // A cell that is nearly all black (level 4 of a strong
            // reduction) is black in the file too, not white.
            bool bit = high ? level >= 2 : (level == 1 || level >= 3);
            if (bit) {
                // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1.
                out[x / 8] = static_cast<uint8_t>(out[x / 8] | (0x80 >> (x % 8)));
            }
        }
    }
    return static_cast<int>(kPlaneBytes);
}

// Returns a copy, so the result stays valid when the slot's record changes. A missing slot or an
// empty record gives the 12-byte default block.
std::vector<uint8_t> newPageBlock(int slot) {
    ImageSlot* s = usedSlot(slot);
    if (s != nullptr && s->IndexData != nullptr && s->IndexDataLength != 0) {
        const uint8_t* p = globalLock(s->IndexData);
        return std::vector<uint8_t>(p, p + s->IndexDataLength);
    }
    static const uint8_t kEmpty[] = {'_', 'K', 'V', '-', 'I', 'M', 'A', 'G', 'E', '_', 0, 0};
    return std::vector<uint8_t>(std::begin(kEmpty), std::end(kEmpty));
}

int16_t buildBilevelPrivatePages(uint8_t* out, uint32_t p1, int slot,
                                 const std::vector<uint8_t>& block) {
    // With p1 = 1000, the first page takes 162 + 8 + 2226 = 2396 bytes, so p0 = 3396; the second
    // takes 2384, so the block starts at e = 5780. If a plane fails, `out` is left partly filled.
    const uint32_t p0 = p1 + kFp1DirectoryBytes + kDescriptionBytes + kPlaneBytes;
    const uint32_t e = p0 + kFp0DirectoryBytes + kDescriptionBytes + kPlaneBytes;
    const auto blockLength = static_cast<uint32_t>(block.size());
    uint8_t* fp1 = out;
    uint8_t* fp0 = out + (p0 - p1);
    planeDirectory(fp1, p1, true, e, blockLength, p0);
    putDescription(fp1 + kFp1DirectoryBytes, "KV_FP1");
    int r = WriteThumbnailPlane(fp1 + kFp1DirectoryBytes + kDescriptionBytes, slot, true);
    if (r < 0) {
        return static_cast<int16_t>(r);
    }
    planeDirectory(fp0, p0, false, 0, 0, 0);
    putDescription(fp0 + kFp0DirectoryBytes, "KV_FP0");
    r = WriteThumbnailPlane(fp0 + kFp0DirectoryBytes + kDescriptionBytes, slot, false);
    if (r < 0) {
        return static_cast<int16_t>(r);
    }
    std::memcpy(out + (e - p1), block.data(), block.size());
    return rc::Ok;
}

int16_t writeColourPrivatePages(OpenFile& file, uint64_t dataEnd, int slot, int quality,
                                const std::vector<uint8_t>& block, uint64_t& end) {
    ImageSlot* page = usedSlot(slot);
    if (page == nullptr) {
        return rc::BadSlot;
    }
    const uint8_t zero[2] = {0, 0};
    // Rounds up to an even offset, as TIFF asks of directories: a dataEnd of 1001 gives 1002, with
    // one zero byte written in between.
    const uint64_t q = (dataEnd + 1) / 2 * 2;
    if (!file.seek(dataEnd) || (q != dataEnd && !file.write(zero, 1))) {
        return rc::WriteFailed;
    }
    // Placeholder directory first: the thumbnail's length is known only
    // once it is written.
    uint8_t fps[kFpsDirectoryBytes + 6 + kDescriptionBytes] = {};
    putDescription(fps + kFpsDirectoryBytes + 6, "KV_FPS");
    if (!file.write(fps, sizeof fps)) {
        return rc::WriteFailed;
    }
    const uint64_t thumbAt = q + sizeof fps;
    int16_t r = writeSlotAsJpeg(file, page->ThumbnailSlot, quality);
    if (r != rc::Ok) {
        return r;
    }
    int64_t afterThumb = file.size();
    if (afterThumb < 0) {
        return rc::SeekFailed;
    }
    // The thumbnail's length is the growth of the file since thumbAt, so the thumbnail must be the
    // last thing in the file at this point.
    const uint64_t t = static_cast<uint64_t>(afterThumb) - thumbAt;
    const uint64_t d = (static_cast<uint64_t>(afterThumb) + 1) / 2 * 2;
    const uint64_t e = d + kFpdDirectoryBytes + 2 + kDescriptionBytes;
    // TIFF offsets have 32 bits. As e plus the block is the highest position used, this one test
    // also covers the narrowing casts below.
    if (e + block.size() > UINT32_MAX) {
        return rc::WriteFailed;
    }
    if (d != static_cast<uint64_t>(afterThumb) &&
        !file.writeAt(static_cast<uint64_t>(afterThumb), zero, 1)) {
        return rc::WriteFailed;
    }

    const auto q32 = static_cast<uint32_t>(q);
    const auto d32 = static_cast<uint32_t>(d);
    const auto e32 = static_cast<uint32_t>(e);
    const auto blockLength = static_cast<uint32_t>(block.size());
    DirectoryWriter s(fps, 15);
    s.longValue(254, 1);
    s.longValue(256, kThumbnailWidth);
    s.longValue(257, kThumbnailHeight);
    // The JPEG writer codes a slot whose creator asked for one sample per
    // pixel as greyscale; the directory says what the thumbnail holds.
    const ImageSlot* thumb = usedSlot(page->ThumbnailSlot);
    const bool threeSamples = thumb == nullptr || thumb->RequestedSamplesPerPixel != 1;
    if (threeSamples) {
        s.entry(258, kShort, 3, q32 + kFpsDirectoryBytes);
    } else {
        s.shortValue(258, 8);
    }
    s.shortValue(259, 7);
    s.shortValue(262, 6);
    s.entry(270, kAscii, kDescriptionBytes, q32 + kFpsDirectoryBytes + 6);
    s.shortValue(277, threeSamples ? 3 : 1);
    s.shortValue(284, 1);
    s.entry(305, kAscii, blockLength, e32);
    s.shortValue(322, kThumbnailWidth);
    s.shortValue(323, kThumbnailHeight);
    s.longValue(324, static_cast<uint32_t>(thumbAt));
    s.longValue(325, static_cast<uint32_t>(t));
    s.shortValue(512, 1);
    s.next(d32);
    le::put16(fps + kFpsDirectoryBytes, 8);
    le::put16(fps + kFpsDirectoryBytes + 2, 8);
    le::put16(fps + kFpsDirectoryBytes + 4, 8);
    // Overwrites the placeholder with the same number of bytes, so the thumbnail behind it stays
    // where it is.
    if (!file.writeAt(q, fps, sizeof fps)) {
        return rc::WriteFailed;
    }

    uint8_t fpd[kFpdDirectoryBytes + 2 + kDescriptionBytes] = {};
    DirectoryWriter f(fpd, 11);
    f.longValue(256, 1);
    f.longValue(257, 1);
    f.shortValue(258, 1);
    f.shortValue(259, 1);
    f.shortValue(262, 0);
    f.entry(270, kAscii, kDescriptionBytes, d32 + kFpdDirectoryBytes + 2);
    // The single pixel of the 1 x 1 page is the first of the two zero bytes between directory and
    // description, so it needs no write of its own.
    f.longValue(273, d32 + kFpdDirectoryBytes);
    f.shortValue(277, 1);
    f.longValue(278, 1);
    f.longValue(279, 1);
    f.shortValue(284, 1);
    f.next(0);
    putDescription(fpd + kFpdDirectoryBytes + 2, "KV_FPD");
    if (!file.writeAt(d, fpd, sizeof fpd) || !file.writeAt(e, block.data(), block.size())) {
        return rc::WriteFailed;
    }
    // Set on success only; after an error the caller's value is unchanged and the file may hold
    // part of the pages.
    end = e + block.size();
    file.seek(end);
    return rc::Ok;
}

} // namespace tvx::kvscan
