/*
 * Finds and translates the few places in a layered page's first directory where kvscan's bytes
 * differ from the codec's, and builds the tail page that follows the codec's data.
 * readFirstDirectory collects offsets and values; from these, kvscanMarks makes the bytes that
 * mark a page and codecBytesOf those that undo the marks. The codec's own directory link is parked
 * in the description entry, so a marked page carries what is needed to restore it. tailPosition
 * gives the offset that the marked link points to and for which buildTailPage must be called.
 */
#include "imaging/core/palvera/PvPageMarks.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/pagefile/TiffWriting.h"
#include "platform/bytes/LittleEndian.h"

#include <cstring>

namespace tvx::kvscan::palvera {

namespace {

constexpr uint16_t kTagDocumentName = 269;
constexpr uint16_t kTagImageDescription = 270;
constexpr uint16_t kTagXResolution = 282;
constexpr uint16_t kTagYResolution = 283;
constexpr uint16_t kTagSoftware = 305;
// A TIFF directory entry: tag and type of two bytes each, count and value of four each.
constexpr uint32_t kEntryBytes = 12;
constexpr uint32_t kMaxExtraBytes = 0xFFFF;

// Page offset of a rational's value, when the entry holds one rational.
std::optional<uint32_t> rationalAt(const tiff::Entry& e) {
    // A rational takes eight bytes and cannot fit the four-byte value field, so the field holds
    // its offset.
    if (e.type != tiff::kRational || e.count != 1) {
        return std::nullopt;
    }
    return e.value;
}

// The codecBytes field carries either side: kvscan's marks when called from kvscanMarks, the
// codec's values when called from codecBytesOf.
ChangedBytes place(uint32_t at, uint32_t first, std::optional<uint32_t> second = std::nullopt) {
    ChangedBytes c;
    c.at = at;
    c.length = second ? 8 : 4;
    le::put32(c.codecBytes.data(), first);
    if (second) {
        le::put32(c.codecBytes.data() + 4, *second);
    }
    return c;
}

// Bytes 4 to 11 of an ASCII entry (count and value field).
ChangedBytes asciiCountAndValue(uint32_t entryAt, uint32_t count, const uint8_t value[4]) {
    // ASCII text of up to four bytes sits in the value field itself, so the change touches nothing
    // outside the entry.
    ChangedBytes c;
    c.at = entryAt + 4;
    c.length = 8;
    le::put32(c.codecBytes.data(), count);
    std::memcpy(c.codecBytes.data() + 4, value, 4);
    return c;
}

} // namespace

// Refused means the header is not that of a little-endian TIFF with its directory at the expected
// place; BadFileStructure means the directory itself does not fit. In both cases out is left
// untouched.
int16_t readFirstDirectory(const tiff::ReadAt& read, FirstDirectory& out) {
    uint8_t header[8] = {};
    if (read(0, header, sizeof header) != static_cast<int64_t>(sizeof header) || header[0] != 'I' ||
        header[1] != 'I' || le::u16(header + 2) != 42 || le::u32(header + 4) != kFirstDirectoryAt) {
        return rc::Refused;
    }
    tiff::DirectoryChain chain(read, false, kFirstDirectoryAt);
    tiff::Directory dir;
    if (chain.next(dir) != rc::Ok) {
        return rc::BadFileStructure;
    }
    // The next-directory field must lie within what was read, or it cannot
    // be marked (nor put back) in the same place.
    const uint64_t nextField = 2 + static_cast<uint64_t>(dir.declaredCount()) * kEntryBytes;
    const auto name = dir.find(kTagDocumentName);
    const auto description = dir.find(kTagImageDescription);
    if (nextField + 4 > dir.size || !name || !description) {
        return rc::BadFileStructure;
    }
    out = FirstDirectory{};
    out.nextFieldAt = kFirstDirectoryAt + static_cast<uint32_t>(nextField);
    out.nextValue = le::u32(dir.bytes.data() + nextField);
    out.nameEntryAt = kFirstDirectoryAt + static_cast<uint32_t>(name->at);
    out.descriptionEntryAt = kFirstDirectoryAt + static_cast<uint32_t>(description->at);
    // On a marked page this is the codec's original link; codecBytesOf relies on it.
    out.descriptionValue = description->value;
    if (const auto x = dir.find(kTagXResolution)) {
        out.xResolutionAt = rationalAt(*x);
    }
    if (const auto y = dir.find(kTagYResolution)) {
        out.yResolutionAt = rationalAt(*y);
    }
    if (out.xResolutionAt) {
        uint8_t rational[8] = {};
        if (read(*out.xResolutionAt, rational, sizeof rational) ==
            static_cast<int64_t>(sizeof rational)) {
            out.xNumerator = le::u32(rational);
        } else {
            // Without a readable X numerator, codecBytesOf leaves the Y resolution out of its
            // record.
            out.xResolutionAt.reset();
        }
    }
    return rc::Ok;
}

// Expects a directory that is not yet marked. On a marked one, nextValue is already the tail's
// offset, and storing it would lose the codec's link.
RestorationRecord kvscanMarks(const FirstDirectory& dir, uint32_t tailAt,
                              std::optional<uint32_t> yNumerator) {
    static constexpr uint8_t kQpv[4] = {'Q', 'P', 'V', 0};
    uint8_t second[4];
    le::put32(second, dir.nextValue);
    RestorationRecord r{};
    r[0] = place(dir.nextFieldAt, tailAt);
    r[1] = asciiCountAndValue(dir.nameEntryAt, 4, kQpv);
    r[2] = asciiCountAndValue(dir.descriptionEntryAt, 4, second);
    if (yNumerator && dir.yResolutionAt) {
        r[3] = place(*dir.yResolutionAt, *yNumerator);
    }
    return r;
}

// The reverse of kvscanMarks, for a marked directory. Both text entries go back to a count of 1
// with zero bytes, an empty string.
RestorationRecord codecBytesOf(const FirstDirectory& dir) {
    static constexpr uint8_t kZero[4] = {0, 0, 0, 0};
    RestorationRecord r{};
    r[0] = place(dir.nextFieldAt, dir.descriptionValue);
    r[1] = asciiCountAndValue(dir.nameEntryAt, 1, kZero);
    r[2] = asciiCountAndValue(dir.descriptionEntryAt, 1, kZero);
    if (dir.yResolutionAt && dir.xResolutionAt) {
        // The Y numerator is restored from the X one; the four bytes written leave the denominator
        // alone.
        r[3] = place(*dir.yResolutionAt, dir.xNumerator);
    }
    return r;
}

// TIFF directories begin at even offsets: 1001 becomes 1002, 1000 stays.
uint32_t tailPosition(uint32_t endOfData) {
    return endOfData + (endOfData & 1u);
}

// The offsets inside are absolute, so the result is valid only when written at tailAt. An empty
// vector means that the data are too long or the page would pass the 32-bit offset range.
std::vector<uint8_t> buildTailPage(uint32_t tailAt, const std::vector<uint8_t>& extraData) {
    const uint64_t n = extraData.size();
    const uint64_t total = kTailDirectoryBytes + kTailNameBytes + n;
    if (n > kMaxExtraBytes || static_cast<uint64_t>(tailAt) + total > UINT32_MAX) {
        return {};
    }
    std::vector<uint8_t> page(static_cast<std::size_t>(total), 0);
    tiff::DirectoryWriter w(page.data(), 2);
    // Entries go in ascending tag order, as TIFF requires.
    w.entry(kTagImageDescription, tiff::kAscii, kTailNameBytes, tailAt + kTailDirectoryBytes);
    w.entry(kTagSoftware, tiff::kAscii, static_cast<uint32_t>(n),
            tailAt + kTailDirectoryBytes + kTailNameBytes);
    w.next(0);
    std::memcpy(page.data() + kTailDirectoryBytes, "KV_FPC", 6);
    if (n != 0) {
        std::memcpy(page.data() + kTailDirectoryBytes + kTailNameBytes, extraData.data(),
                    extraData.size());
    }
    return page;
}

// The text's 19 characters and the two bytes added make 21 bytes.
std::vector<uint8_t> emptyExtraData() {
    static constexpr char kText[] = "QUILLBOX _KV-IMAGE_";
    std::vector<uint8_t> out(kText, kText + sizeof kText - 1);
    out.push_back(0); // end of the identification text
    out.push_back(0); // version 0: no data
    return out;
}

} // namespace tvx::kvscan::palvera
