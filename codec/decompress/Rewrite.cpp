// Turning a page (IPV_Decompress_Rotation), rewriting its directory block in
// the working copy and committing the working copy through the write callback.
#include "codec/Result.h"
#include "codec/container/PageParser.h"
#include "codec/container/TiffLayout.h"
#include "codec/decompress/Decoder.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>

namespace pvc {

// Turns the current page by one, two or three quarter steps for kind 0, 1 and 2. The status is
// Error on every return after the header check except the last one, and a failed rewrite puts the
// previous orientation back.
int Decoder::rotate(int kind, int& status) {
    status = kStatusError;
    int rc = headerEnsure(status);
    if (status != kStatusDone) {
        return rc;
    }
    status = kStatusError;
    if (kind < 0 || kind > 2) {
        return kErrBadValue;
    }
    const int before = orientation;
    const int steps = kind == 0 ? 1 : (kind == 1 ? 2 : 3);
    // The state runs from -1 to 2; adding 1 shifts it to 0..3 for the modulo, and the final -1
    // shifts it back. State 2 with one step gives (2 + 1 + 1) % 4 - 1 = -1.
    orientation = (orientation + 1 + steps) % 4 - 1;
    modified = true;
    rc = pageRewrite();
    if (rc != 0) {
        orientation = before;
        return rc;
    }
    status = kStatusDone;
    return kOk;
}

// The orientation is the only thing a rewrite changes, so the new directory
// block has the old one's size: the Orientation entry of the page's first
// directory is rewritten in the working copy and nothing moves.
int Decoder::pageRewrite() {
    if (pull && tempWanted && !copiedToTemp) {
        // The first rewrite of a pulled file copies the whole input into the
        // temporary file, which serves as the working copy from then on.
        if (!temp.open()) {
            return kErrCoder;
        }
        // The input buffer doubles as the copy buffer, so its earlier content is overwritten here.
        uint64_t at = 0;
        for (;;) {
            if (at > UINT32_MAX || read == nullptr) {
                break;
            }
            const int32_t got = read(input.data(), static_cast<uint32_t>(at),
                                     static_cast<int32_t>(input.size()), readUser);
            if (got <= 0) {
                break;
            }
            if (!temp.writeAt(at, input.data(), static_cast<size_t>(got))) {
                return kErrWriteFailed;
            }
            at += static_cast<uint64_t>(got);
            // By the read callback's contract a short count means the data has ended, so no
            // further call is made.
            if (static_cast<size_t>(got) < input.size()) {
                break;
            }
        }
        // These fields are set only after the whole copy succeeded; a failed write returns
        // earlier, and the next rewrite starts again at offset 0.
        total = at;
        copiedToTemp = true;
        wholeFile = true;
    }
    // In a plain TIFF the header holds the offset of the first directory at byte 4; other pages
    // use the first directory found by the scan.
    const uint32_t dir =
        plainTiff ? tvx::le::u32(pageBytes.data() + 4) : (scan.dirCount > 0 ? scan.dirs[0] : 0);
    if (plainTiff && !tvx::le::fits(dir, 2, pageLen)) {
        return kErrWriteFailed;
    }
    // The entry must be a SHORT because exactly two bytes are replaced, in the value field 8 bytes
    // into the entry.
    const uint8_t* entry = findEntry(pageBytes.data(), pageLen, dir, tiff::kTagOrientation);
    if (entry == nullptr || tvx::le::u16(entry + 2) != tiff::kTypeShort) {
        return kErrWriteFailed;
    }
    const uint16_t tag = orientationTagFromState(orientation);
    // findEntry gives a const pointer, so its distance from the page start is applied to the
    // writable buffer.
    uint8_t* value = pageBytes.data() + (entry - pageBytes.data()) + 8;
    tvx::le::put16(value, tag);
    page.orientation = tag;
    // A pulled file's temporary file is patched only once it holds the full copy. With pageStart
    // 1000 and the entry at 50, the value goes to file offset 1058.
    if (temp.isOpen() && (copiedToTemp || !pull)) {
        if (!temp.writeAt(static_cast<uint64_t>(pageStart) + (value - pageBytes.data()), value,
                          2)) {
            return kErrWriteFailed;
        }
    }
    return kOk;
}

// Selects each page in turn and passes its bytes to the write callback at the offset they were
// read from.
int Decoder::commit(int& status) {
    status = kStatusError;
    if (write == nullptr) {
        return kErrNoCommitWriter;
    }
    // Pushed input must be complete first; the result is then success with status MoreInput, so
    // callers must check both.
    if (!pull && !wholeFile) {
        status = kStatusMoreInput;
        return kOk;
    }
    int32_t pages = 0;
    int rc = getNumberPages(pages, status);
    if (rc != 0 || status != kStatusDone) {
        return rc;
    }
    if (pages <= 0) {
        pages = 1;
    }
    Block copy(&allocator);
    for (int32_t i = 0; i < pages; ++i) {
        rc = setPage(i, status);
        if (rc != 0 || status != kStatusDone) {
            return rc;
        }
        status = kStatusError;
        // A plain TIFF uses the whole input length. Otherwise the extent starts at the header size
        // and grows to the furthest layer end; offsets count from the file start, hence the
        // subtraction. Page start 1000 and a layer of 300 bytes at 1500 give 800.
        uint64_t extent =
            plainTiff ? total : static_cast<uint64_t>(std::max(props[IPV_Prop_HeaderBytes], 0));
        for (const LayerRecord* l : {&page.thumb, &page.mask, &page.fore, &page.back}) {
            if (l->bytes > 0 && !plainTiff) {
                extent = std::max<uint64_t>(extent, static_cast<uint64_t>(l->offset) + l->bytes -
                                                        pageStart);
            }
        }
        if (page.hasText && page.textBytes > 0) {
            extent = std::max<uint64_t>(extent, static_cast<uint64_t>(page.textOffset) +
                                                    page.textBytes - pageStart);
        }
        // The write callback takes a signed 32-bit count, so a larger extent cannot be passed on.
        if (extent > INT32_MAX) {
            return kErrReadFailed;
        }
        rc = copy.allocate(static_cast<size_t>(extent));
        if (rc != 0) {
            return rc;
        }
        if (inputRead(pageStart, copy.data(), static_cast<size_t>(extent)) !=
            static_cast<int64_t>(extent)) {
            return kErrReadFailed;
        }
        if (write(copy.data(), pageStart, static_cast<int32_t>(extent), writeUser) !=
            static_cast<int32_t>(extent)) {
            return kErrWriteFailed;
        }
    }
    status = kStatusDone;
    return kOk;
}

} // namespace pvc
