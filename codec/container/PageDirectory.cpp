/*
 * Lays out one page's directory block in memory: an optional file header, a chain of linked
 * directories, then the resolution and name values, with the layer data expected right behind the
 * block. One presence decision, pageLayoutOf, drives both the size calculation and the writer, so
 * the two must change together. Writing first fixes the layer offsets in the page descriptor, then
 * emits entries that refer to them. A separate routine shifts the file offsets held in a finished
 * directory when its bytes move.
 */
#include "codec/container/PageDirectory.h"

#include "codec/container/TiffLayout.h"
#include "platform/bytes/LittleEndian.h"

#include <cstring>

namespace pvc {

using namespace tiff;

namespace {

// These counts must equal the number of entries pageWriteDirectory emits. The four that go without
// a mask are bits, compression, photometric and samples: 15 - 4 = 11.
constexpr uint32_t kBitEntriesWithMask = 15;
constexpr uint32_t kBitEntriesWithoutMask = 11;
constexpr uint32_t kLayerEntries = 9;
constexpr uint32_t kTextEntries = 4;
// Two rationals, x then y, of 8 bytes each.
constexpr uint32_t kResolutionBytes = 16;

// Writes directory entries one after the other.
class EntryWriter {
  public:
    // Moves forward without a bounds check, so the caller emits exactly the number of entries it
    // gave to startDirectory. TIFF wants entries in ascending tag order, which makes the order of
    // calls part of the format.
    explicit EntryWriter(uint8_t* at) : at_(at) {}
    void shortValue(uint16_t tag, uint16_t value) { entry(tag, kTypeShort, 1, value); }
    void longValue(uint16_t tag, uint32_t value) { entry(tag, kTypeLong, 1, value); }
    void entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        tvx::le::put16(at_, tag);
        tvx::le::put16(at_ + 2, type);
        tvx::le::put32(at_ + 4, count);
        // Little endian puts a short into the first two bytes of the field, where TIFF expects it,
        // so shorts and longs can share this write.
        tvx::le::put32(at_ + 8, value);
        at_ += kEntryBytes;
    }
    void pageNumber(uint16_t index, uint16_t count) {
        tvx::le::put16(at_, kTagPageNumber);
        tvx::le::put16(at_ + 2, kTypeShort);
        tvx::le::put32(at_ + 4, 2);
        // Both shorts fit in the value field. The count sits 10 bytes into the entry, where
        // patchAppend later overwrites it.
        tvx::le::put16(at_ + 8, index);
        tvx::le::put16(at_ + 10, count);
        at_ += kEntryBytes;
    }
    void layerName(const char* name) {
        tvx::le::put16(at_, kTagLayerName);
        tvx::le::put16(at_ + 2, kTypeAscii);
        tvx::le::put32(at_ + 4, 4);
        // Copies four bytes blindly: a name must be three characters plus its terminator.
        std::memcpy(at_ + 8, name, 4);
        at_ += kEntryBytes;
    }
    // A name text: count 1 and value 0 when empty; held in the value field
    // when it fits there, as TIFF readers expect; otherwise by offset.
    void text(uint16_t tag, const char* text, uint32_t offset) {
        uint32_t length = static_cast<uint32_t>(std::strlen(text));
        if (length == 0) {
            entry(tag, kTypeAscii, 1, 0);
            return;
        }
        tvx::le::put16(at_, tag);
        tvx::le::put16(at_ + 2, kTypeAscii);
        tvx::le::put32(at_ + 4, length + 1);
        // "abc" needs 4 bytes and is held here; "abcd" needs 5 and goes by offset.
        if (length + 1 <= 4) {
            std::memset(at_ + 8, 0, 4);
            std::memcpy(at_ + 8, text, length);
        } else {
            tvx::le::put32(at_ + 8, offset);
        }
        at_ += kEntryBytes;
    }
    uint8_t* position() const { return at_; }

  private:
    uint8_t* at_;
};

// Bytes a name takes in the value area, terminator included, or 0 when empty. Short names held
// inside their entry are counted too, since they are also copied to that area.
uint32_t nameLength(const char* text) {
    uint32_t n = static_cast<uint32_t>(std::strlen(text));
    return n == 0 ? 0 : n + 1;
}

uint8_t* startDirectory(uint8_t* at, uint32_t entries) {
    tvx::le::put16(at, entries);
    return at + 2;
}

void writeLayerDirectory(EntryWriter& w, const LayerRecord& layer, const char* name) {
    w.longValue(kTagWidth, layer.width);
    w.longValue(kTagHeight, layer.height);
    w.shortValue(kTagBits, 8);
    w.shortValue(kTagCompression, layer.scheme);
    w.shortValue(kTagPhotometric, layer.photometric);
    w.longValue(kTagStripOffsets, layer.offset);
    w.shortValue(kTagSamples, layer.samples);
    w.longValue(kTagStripBytes, layer.bytes);
    w.layerName(name);
}

} // namespace

PageLayout pageLayoutOf(const PageDescriptor& page, bool firstPage) {
    PageLayout l;
    l.firstPage = firstPage;
    l.mask = page.mask.scheme != 0;
    l.text = page.hasText;
    l.thumb = page.thumb.scheme != 0;
    // A first page carries both colour directories even when a layer has no scheme; an appended
    // page drops those it lacks.
    l.fore = firstPage || page.fore.scheme != 0;
    l.back = firstPage || page.back.scheme != 0;
    l.nameBytes = nameLength(page.documentName) + nameLength(page.description);
    return l;
}

// Depends on which layers are present and on the name lengths, not on layer byte counts. A first
// page with mask and thumbnail, no text and empty names takes 8 + 186 + 3 * 114 + 16 = 552 bytes.
uint32_t pageDirectorySize(const PageDescriptor& page, bool firstPage) {
    PageLayout l = pageLayoutOf(page, firstPage);
    uint32_t size = l.firstPage ? kHeaderBytes : 0;
    size += directoryBytes(l.mask ? kBitEntriesWithMask : kBitEntriesWithoutMask);
    size += l.text ? directoryBytes(kTextEntries) : 0;
    size += l.thumb ? directoryBytes(kLayerEntries) : 0;
    size += l.fore ? directoryBytes(kLayerEntries) : 0;
    size += l.back ? directoryBytes(kLayerEntries) : 0;
    return size + kResolutionBytes + l.nameBytes;
}

// The buffer must hold pageDirectorySize bytes and the layer byte counts must be final, because
// each offset is summed from the sizes before it. A pageStart of 0 selects the first-page form
// with its header.
void pageWriteDirectory(PageDescriptor& page, uint8_t* buffer, uint32_t pageStart,
                        uint32_t nextOffset) {
    const bool first = pageStart == 0;
    const PageLayout l = pageLayoutOf(page, first);
    const uint32_t blockSize = pageDirectorySize(page, first);
    std::memset(buffer, 0, blockSize);

    uint8_t* at = buffer;
    if (first) {
        at[0] = 'I';
        at[1] = 'I';
        tvx::le::put16(at + 2, kMagic);
        tvx::le::put32(at + 4, kFirstDirectory);
        at += kHeaderBytes;
    }
    auto fileOffset = [&](const uint8_t* p) {
        return pageStart + static_cast<uint32_t>(p - buffer);
    };

    // Where the values after the directories go.
    uint32_t dirsEnd = blockSize - kResolutionBytes - l.nameBytes;
    uint32_t xresAt = pageStart + dirsEnd;
    uint32_t yresAt = xresAt + 8;
    uint32_t docAt = yresAt + 8;
    uint32_t descAt = docAt + nameLength(page.documentName);

    // Layer data follow the block in the order text, thumbnail, mask,
    // foreground, background; an absent layer takes the position where it
    // would begin.
    uint32_t data = pageStart + blockSize;
    if (l.text) {
        page.textOffset = data;
        data += page.textBytes;
    }
    auto place = [&](LayerRecord& layer, bool present) {
        layer.offset = data;
        if (present) {
            data += layer.bytes;
        }
    };
    place(page.thumb, l.thumb);
    place(page.mask, l.mask);
    place(page.fore, l.fore);
    place(page.back, l.back);

    const char* order[4] = {nullptr, nullptr, nullptr, nullptr};
    int dirCount = 0;
    if (l.text)
        order[dirCount++] = "txt";
    if (l.thumb)
        order[dirCount++] = "thm";
    if (l.fore)
        order[dirCount++] = "for";
    if (l.back)
        order[dirCount++] = "bac";

    // "bit"
    uint32_t bitEntries = l.mask ? kBitEntriesWithMask : kBitEntriesWithoutMask;
    EntryWriter w(startDirectory(at, bitEntries));
    w.longValue(kTagWidth, page.mask.width);
    w.longValue(kTagHeight, page.mask.height);
    if (l.mask) {
        w.shortValue(kTagBits, 1);
        w.shortValue(kTagCompression, page.mask.scheme);
        w.shortValue(kTagPhotometric, page.mask.photometric);
    }
    w.text(kTagDocumentName, page.documentName, docAt);
    w.text(kTagDescription, page.description, descAt);
    w.longValue(kTagStripOffsets, page.mask.offset);
    w.shortValue(kTagOrientation, page.orientation);
    if (l.mask) {
        w.shortValue(kTagSamples, 1);
    }
    // Without a mask the strip offset still names a position, so the length must be 0 whatever the
    // record holds.
    w.longValue(kTagStripBytes, l.mask ? page.mask.bytes : 0);
    w.entry(kTagXResolution, kTypeRational, 1, xresAt);
    w.entry(kTagYResolution, kTypeRational, 1, yresAt);
    w.pageNumber(page.pageIndex, page.pageCount);
    w.layerName("bit");
    at = w.position();

    for (int i = 0; i < dirCount; ++i) {
        // The next offset of the directory before is the byte right here.
        tvx::le::put32(at, fileOffset(at) + 4);
        at += 4;
        const char* name = order[i];
        if (std::strcmp(name, "txt") == 0) {
            EntryWriter t(startDirectory(at, kTextEntries));
            t.shortValue(kTagCompression, page.textScheme);
            t.longValue(kTagStripOffsets, page.textOffset);
            t.longValue(kTagStripBytes, page.textBytes);
            t.layerName("txt");
            at = t.position();
        } else {
            LayerRecord& layer =
                name[0] == 't' ? page.thumb : (name[0] == 'f' ? page.fore : page.back);
            EntryWriter t(startDirectory(at, kLayerEntries));
            writeLayerDirectory(t, layer, name);
            at = t.position();
        }
    }
    // The last directory takes the caller's link; 0 ends the chain.
    tvx::le::put32(at, nextOffset);
    at += 4;

    tvx::le::put32(buffer + (xresAt - pageStart), page.xResNum);
    tvx::le::put32(buffer + (xresAt - pageStart) + 4, page.xResDen);
    tvx::le::put32(buffer + (yresAt - pageStart), page.yResNum);
    tvx::le::put32(buffer + (yresAt - pageStart) + 4, page.yResDen);
    std::memcpy(buffer + (docAt - pageStart), page.documentName, nameLength(page.documentName));
    std::memcpy(buffer + (descAt - pageStart), page.description, nameLength(page.description));
}

// Adjusts one directory in place and does not follow its link. Both size checks come before any
// change, so a false return leaves the bytes untouched.
bool chainRelocate(uint8_t* dir, size_t available, int64_t shift) {
    if (available < 2) {
        return false;
    }
    uint32_t entries = tvx::le::u16(dir);
    if (entries > kMaxEntries || directoryBytes(entries) > available) {
        return false;
    }
    auto move = [shift](uint8_t* p) {
        uint32_t v = tvx::le::u32(p);
        // Zero means no offset or the end of the chain and must stay zero. Otherwise, with a shift
        // of -200, 1000 becomes 800.
        if (v != 0) {
            tvx::le::put32(p, static_cast<uint32_t>(static_cast<int64_t>(v) + shift));
        }
    };
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t* e = dir + 2 + i * kEntryBytes;
        uint16_t tag = tvx::le::u16(e);
        uint16_t type = tvx::le::u16(e + 2);
        // Held in 64 bits so that a huge count times the type size cannot wrap to a small number
        // and pass for an inline value.
        uint64_t count = tvx::le::u32(e + 4);
        uint64_t bytes = static_cast<uint64_t>(typeSize(type)) * count;
        // Values over 4 bytes are stored by offset, such as an 8-byte rational. A single strip
        // offset fits in the field yet is itself a file position, hence the test by tag.
        if (tag == kTagStripOffsets || bytes > 4) {
            move(e + 8);
        }
    }
    move(dir + 2 + entries * kEntryBytes);
    return true;
}

} // namespace pvc
