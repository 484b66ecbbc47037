/*
 * Reads the directory block at the front of a page in two steps that share a PageScan. pageCheck
 * walks the chained directories, notes where each begins and reports whether the page is complete,
 * needs more bytes or is invalid, so it can be called again as data arrives. pageParse then finds
 * the directories by layer name and fills a PageDescriptor, refusing layers with unusable
 * properties. Directory positions are relative to the page start, while offsets stored in the file
 * are absolute, so pageStart is subtracted before one is followed.
 */
#include "codec/container/PageParser.h"

#include "codec/container/TiffLayout.h"
#include "codec/include/pvcodec.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace pvc {

using namespace tiff;

// Scans the entries in order and returns the first match. Null stands both for a missing tag and
// for a directory that has too many entries or is not fully in the buffer.
const uint8_t* findEntry(const uint8_t* bytes, size_t size, uint32_t dir, uint16_t tag) {
    if (!tvx::le::fits(dir, 2, size)) {
        return nullptr;
    }
    uint32_t entries = tvx::le::u16(bytes + dir);
    // Once the whole directory fits, the entry reads below need no checks of their own: 3 entries
    // take 2 + 3 * 12 + 4 = 42 bytes.
    if (entries > kMaxEntries || !tvx::le::fits(dir, directoryBytes(entries), size)) {
        return nullptr;
    }
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* e = bytes + dir + 2 + i * kEntryBytes;
        if (tvx::le::u16(e) == tag) {
            return e;
        }
    }
    return nullptr;
}

// The type is at byte 2 and the value at byte 8. Little-endian BYTE and SHORT values fill the low
// end of the 4-byte field, so the bytes after them are ignored.
uint32_t entryValue(const uint8_t* entry) {
    if (entry == nullptr) {
        return 0;
    }
    switch (tvx::le::u16(entry + 2)) {
    case kTypeByte:
        return entry[8];
    case kTypeShort:
        return tvx::le::u16(entry + 8);
    default:
        return tvx::le::u32(entry + 8);
    }
}

namespace {

// Compares four bytes, so the terminating zero counts and a longer name with the same first three
// letters does not match. This relies on three-letter names, which sit inside the entry itself.
bool isNamed(const uint8_t* bytes, size_t size, uint32_t dir, const char* name) {
    const uint8_t* e = findEntry(bytes, size, dir, kTagLayerName);
    return e != nullptr && std::memcmp(e + 8, name, 4) == 0;
}

// The first back-to-back directory of the page carrying the layer name, or -1.
int64_t findDirectory(const uint8_t* bytes, size_t size, const PageScan& scan, const char* name) {
    for (int i = 0; i < scan.dirCount; ++i) {
        if (isNamed(bytes, size, scan.dirs[i], name)) {
            return scan.dirs[i];
        }
    }
    return -1;
}

// Where a name text lies relative to the page start: 2 when it has not all
// arrived, 0 otherwise (texts outside the page are not followed).
int textState(const uint8_t* entry, size_t size, uint32_t pageStart) {
    uint32_t count = tvx::le::u32(entry + 4);
    if (count <= 4) {
        return kCheckComplete;
    }
    uint32_t offset = tvx::le::u32(entry + 8);
    // Waiting cannot bring in a text that lies before the page, so it counts as settled; readText
    // later leaves it empty.
    if (offset < pageStart) {
        return kCheckComplete;
    }
    return tvx::le::fits(offset - pageStart, count, size) ? kCheckComplete : kCheckMoreBytes;
}

// Leaves an empty string for a missing, wrongly typed or unreachable text. `out` needs
// kMaxNameBytes + 1 bytes, because a longer text is cut to kMaxNameBytes and the zero goes after
// it.
void readText(const uint8_t* bytes, size_t size, uint32_t pageStart, const uint8_t* entry,
              char* out) {
    out[0] = 0;
    if (entry == nullptr || tvx::le::u16(entry + 2) != kTypeAscii) {
        return;
    }
    uint32_t count = tvx::le::u32(entry + 4);
    if (count < 2) {
        return;
    }
    const uint8_t* src = nullptr;
    uint32_t n = std::min<uint32_t>(count, kMaxNameBytes);
    // A text of up to four bytes is stored in the entry's value field in place of an offset.
    if (count <= 4) {
        src = entry + 8;
    } else {
        uint32_t offset = tvx::le::u32(entry + 8);
        if (offset < pageStart || !tvx::le::fits(offset - pageStart, n, size)) {
            return;
        }
        src = bytes + (offset - pageStart);
    }
    std::memcpy(out, src, n);
    out[n] = 0;
}

// A negative `dir` means the page has no such directory, and the record stays at its defaults. A
// tag missing from a present directory reads as 0.
void readLayer(const uint8_t* bytes, size_t size, int64_t dir, LayerRecord& layer) {
    layer = LayerRecord{};
    if (dir < 0) {
        return;
    }
    auto v = [&](uint16_t tag) {
        return entryValue(findEntry(bytes, size, static_cast<uint32_t>(dir), tag));
    };
    layer.width = v(kTagWidth);
    layer.height = v(kTagHeight);
    layer.bits = static_cast<uint16_t>(v(kTagBits));
    layer.scheme = static_cast<uint16_t>(v(kTagCompression));
    layer.photometric = static_cast<uint16_t>(v(kTagPhotometric));
    layer.offset = v(kTagStripOffsets);
    layer.samples = static_cast<uint16_t>(v(kTagSamples));
    layer.bytes = v(kTagStripBytes);
}

// The entry holds an absolute offset to two 32-bit numbers. Both results are 0 whenever false is
// returned.
bool readRational(const uint8_t* bytes, size_t size, uint32_t pageStart, const uint8_t* entry,
                  uint32_t& num, uint32_t& den) {
    num = 0;
    den = 0;
    if (entry == nullptr) {
        return false;
    }
    uint32_t offset = tvx::le::u32(entry + 8);
    if (offset < pageStart || !tvx::le::fits(offset - pageStart, 8, size)) {
        return false;
    }
    num = tvx::le::u32(bytes + (offset - pageStart));
    den = tvx::le::u32(bytes + (offset - pageStart) + 4);
    return true;
}

bool colourLayerAcceptable(const LayerRecord& l) {
    // Zero bytes marks a layer the page does not have, so its other fields are not judged.
    if (l.bytes == 0) {
        return true;
    }
    return l.bits == 8 && (l.samples == 1 || l.samples == 3) &&
           (l.photometric == 1 || l.photometric == 2) &&
           (l.scheme == IPV_Scheme_Embedded || l.scheme == IPV_Scheme_Baseline);
}

// A present layer must have a size and lie at or after the page start.
bool layerPlaced(const LayerRecord& l, uint32_t pageStart) {
    if (l.bytes == 0) {
        return true;
    }
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 plus 0x20 bytes would wrap to 0x10 in 32 bits
    // and pass. Whether the data has arrived is not tested here.
    return l.width > 0 && l.height > 0 && l.offset >= pageStart &&
           static_cast<uint64_t>(l.offset) + l.bytes <= UINT32_MAX;
}

} // namespace

// Nothing is carried over between calls: the scan is cleared and the walk starts again from the
// first directory.
int pageCheck(const uint8_t* bytes, size_t size, uint32_t pageStart, PageScan& scan) {
    scan = PageScan{};
    if (size < 8) {
        return kCheckMoreBytes;
    }
    uint64_t dir = 0;
    // Only the page at file offset 0 has a header; a later page starts with its directory at
    // relative offset 0.
    if (pageStart == 0) {
        if (bytes[0] != 'I' || bytes[1] != 'I' || tvx::le::u16(bytes + 2) != kMagic) {
            return kCheckInvalid;
        }
        dir = tvx::le::u32(bytes + 4);
        if (dir < kHeaderBytes) {
            return kCheckInvalid;
        }
    }
    for (;;) {
        if (!tvx::le::fits(dir, 2, size)) {
            return kCheckMoreBytes;
        }
        uint32_t entries = tvx::le::u16(bytes + dir);
        if (entries > kMaxEntries) {
            return kCheckInvalid;
        }
        uint64_t end = dir + directoryBytes(entries);
        // Sixteen bytes past the directory must have arrived as well, room for two 8-byte rational
        // values.
        if (!tvx::le::fits(end, 16, size)) {
            return kCheckMoreBytes;
        }
        // Refusing a ninth directory keeps the array write below in range and bounds the loop.
        if (scan.dirCount == PageScan::kMaxDirectories) {
            return kCheckInvalid;
        }
        scan.dirs[scan.dirCount++] = static_cast<uint32_t>(dir);
        scan.blockEnd = static_cast<uint32_t>(end);
        uint64_t next = tvx::le::u32(bytes + end - 4);
        // The last four bytes of a directory tell where the chain goes. With pageStart 1000 and a
        // directory ending at relative 42, a next offset of 1042 continues this page, 0 ends the
        // file's chain, and a larger one such as 5000 is the next page.
        if (next == pageStart + end) {
            dir = end;
            continue;
        }
        // A chain that runs backwards or loops into this page is refused.
        if (next != 0 && next < pageStart + end) {
            return kCheckInvalid;
        }
        scan.nextPage = static_cast<uint32_t>(next);
        break;
    }

    int64_t bit = findDirectory(bytes, size, scan, "bit");
    if (bit < 0) {
        return kCheckInvalid;
    }
    uint32_t b = static_cast<uint32_t>(bit);
    const uint8_t* doc = findEntry(bytes, size, b, kTagDocumentName);
    const uint8_t* desc = findEntry(bytes, size, b, kTagDescription);
    if (doc == nullptr || desc == nullptr) {
        return kCheckInvalid;
    }
    // Presence was tested first, so a page lacking these tags is refused at once and only a late
    // text leads to waiting.
    if (textState(doc, size, pageStart) != kCheckComplete ||
        textState(desc, size, pageStart) != kCheckComplete) {
        return kCheckMoreBytes;
    }
    for (uint16_t tag :
         {kTagWidth, kTagHeight, kTagStripBytes, kTagLayerName, kTagXResolution, kTagYResolution}) {
        if (findEntry(bytes, size, b, tag) == nullptr) {
            return kCheckInvalid;
        }
    }
    uint32_t num = 0;
    uint32_t den = 0;
    // The value is dropped here and read again by pageParse. A position outside the arrived bytes
    // counts as invalid, not as a reason to wait.
    if (!readRational(bytes, size, pageStart, findEntry(bytes, size, b, kTagYResolution), num,
                      den)) {
        return kCheckInvalid;
    }
    return kCheckComplete;
}

// Expects the scan of a pageCheck call that returned kCheckComplete. A refusal can leave `page`
// partly filled, so its contents count only when the result is 0.
int pageParse(const uint8_t* bytes, size_t size, uint32_t pageStart, const PageScan& scan,
              uint16_t knownCount, PageDescriptor& page) {
    page = PageDescriptor{};
    int64_t bit = findDirectory(bytes, size, scan, "bit");
    if (bit < 0) {
        return kCheckInvalid;
    }
    uint32_t b = static_cast<uint32_t>(bit);
    readRational(bytes, size, pageStart, findEntry(bytes, size, b, kTagXResolution), page.xResNum,
                 page.xResDen);
    readRational(bytes, size, pageStart, findEntry(bytes, size, b, kTagYResolution), page.yResNum,
                 page.yResDen);

    // The page number is a pair of SHORTs, index then count, that together fill the entry's four
    // value bytes. An entry of another type or with fewer values is treated as absent.
    const uint8_t* number = findEntry(bytes, size, b, kTagPageNumber);
    if (number != nullptr && tvx::le::u16(number + 2) == kTypeShort &&
        tvx::le::u32(number + 4) >= 2) {
        page.pageIndex = tvx::le::u16(number + 8);
        page.pageCount = tvx::le::u16(number + 10);
        // The index counts from zero: index 2 of 3 pages passes, index 3 of 3 is refused. An
        // unknown count has nothing to compare with.
        if (page.pageCount != kPageCountUnknown && page.pageIndex >= page.pageCount) {
            return kCheckInvalid;
        }
    } else {
        page.pageIndex = 0;
        page.pageCount = knownCount != 0 ? knownCount : 1;
    }
    page.orientation =
        static_cast<uint16_t>(entryValue(findEntry(bytes, size, b, kTagOrientation)));
    // A missing orientation tag reads as 0 and becomes 1, the upright default of TIFF.
    if (page.orientation == 0) {
        page.orientation = 1;
    }
    readText(bytes, size, pageStart, findEntry(bytes, size, b, kTagDocumentName),
             page.documentName);
    readText(bytes, size, pageStart, findEntry(bytes, size, b, kTagDescription), page.description);

    readLayer(bytes, size, bit, page.mask);
    readLayer(bytes, size, findDirectory(bytes, size, scan, "thm"), page.thumb);
    readLayer(bytes, size, findDirectory(bytes, size, scan, "for"), page.fore);
    readLayer(bytes, size, findDirectory(bytes, size, scan, "bac"), page.back);
    int64_t txt = findDirectory(bytes, size, scan, "txt");
    if (txt >= 0) {
        auto v = [&](uint16_t tag) {
            return entryValue(findEntry(bytes, size, static_cast<uint32_t>(txt), tag));
        };
        // The directory alone decides that there is text; its stream may still be empty, and then
        // its offset is not checked.
        page.hasText = true;
        page.textScheme = static_cast<uint16_t>(v(kTagCompression));
        page.textOffset = v(kTagStripOffsets);
        page.textBytes = v(kTagStripBytes);
        if (page.textBytes > 0 &&
            (page.textOffset < pageStart ||
             static_cast<uint64_t>(page.textOffset) + page.textBytes > UINT32_MAX)) {
            return kCheckInvalid;
        }
    }

    const LayerRecord& m = page.mask;
    if (m.bytes > 0 && (m.bits != 1 || m.samples != 1 || m.photometric > 1 ||
                        (m.scheme != IPV_Scheme_Jbig && m.scheme != IPV_Scheme_Group4))) {
        return kCheckInvalid;
    }
    if (!colourLayerAcceptable(page.thumb) || !colourLayerAcceptable(page.fore) ||
        !colourLayerAcceptable(page.back)) {
        return kCheckInvalid;
    }
    // A page without a mask scheme passes only when the background has a scheme and the foreground
    // has none. Any other mix is refused.
    if (m.scheme == 0 && !(page.back.scheme != 0 && page.fore.scheme == 0)) {
        return kCheckInvalid;
    }
    for (const LayerRecord* l : {&page.mask, &page.thumb, &page.fore, &page.back}) {
        if (!layerPlaced(*l, pageStart)) {
            return kCheckInvalid;
        }
    }
    return kCheckComplete;
}

} // namespace pvc
