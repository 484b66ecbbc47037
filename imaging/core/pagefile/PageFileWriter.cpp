/*
 * Completes page files whose image data is already written, by filling in the header at the start
 * and, on request, adding private pages behind the data. finishPageFile chooses the path by page
 * kind. The two Save functions build a whole page in the caller's file: a first header, the data,
 * then the finished header without private pages. The steps share state through the slot, above
 * all DataOffset, which is a position at first and a length by the time finishColour reads it.
 */
#include "imaging/core/pagefile/PageFileWriter.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/files/FileTable.h"
#include "imaging/core/memory/GlobalMemory.h"
#include "imaging/core/pagefile/JpegSlotWriter.h"
#include "imaging/core/pagefile/PageHeader.h"
#include "imaging/core/pagefile/PrivatePages.h"
#include "imaging/core/slots/SlotTable.h"

#include <array>
#include <vector>

namespace tvx::kvscan {

namespace {
constexpr std::size_t kPrivateBuffer = 32768;

// Types 401 to 500 carry a JPEG quality of 1 to 100, so 480 gives 80. Other types get 75.
int thumbnailQuality(const ImageSlot& s) {
    return (s.Type >= 401 && s.Type <= 500) ? s.Type - 400 : 75;
}

int16_t finishBilevel(OpenFile& file, int slot, ImageSlot& s, bool withPrivatePages) {
    // The end of the file so far. The private pages start here, and the header links to this
    // offset, or to 0 when there are none.
    const uint32_t p1 = s.FileBytes;
    if (withPrivatePages) {
        std::vector<uint8_t> block = newPageBlock(slot);
        GlobalMemory buffer(kPrivateBuffer);
        if (!buffer) {
            return rc::NoMemory;
        }
        int16_t r = buildBilevelPrivatePages(buffer.data(), p1, slot, block);
        if (r != rc::Ok) {
            return r;
        }
        const std::size_t bytes = kBilevelPrivateBytes + block.size();
        if (!file.writeAt(p1, buffer.data(), bytes)) {
            return rc::WriteFailed;
        }
        // Moved on only after the write succeeded, so a failure leaves the slot with the old file
        // size.
        s.FileBytes = static_cast<uint32_t>(p1 + bytes);
    }
    // The header comes last on this path, when the pages it links to are already in the file.
    std::array<uint8_t, kBilevelHeaderBytes> header{};
    buildPageHeader(header.data(), PageKind::Bilevel, s, true, s.CodedBytes,
                    withPrivatePages ? p1 : 0);
    if (!file.seek(0)) {
        return rc::SeekFailed;
    }
    return file.writeAt(0, header.data(), header.size()) ? rc::Ok : rc::WriteFailed;
}

int16_t finishColour(OpenFile& file, int slot, ImageSlot& s, PageKind kind, bool withPrivatePages) {
    // The colour writers have turned the data offset into the data length.
    const uint32_t headerBytes = pageHeaderBytes(kind);
    const uint32_t dataBytes = s.DataOffset;
    const uint64_t dataEnd = static_cast<uint64_t>(headerBytes) + dataBytes;
    // TIFF directories start on an even offset, so an odd end is rounded up: 1001 becomes 1002,
    // 1000 stays. 0 marks the last directory.
    const uint32_t next = withPrivatePages ? static_cast<uint32_t>((dataEnd + 1) / 2 * 2) : 0;
    // One buffer serves both colour kinds; only the headerBytes of the kind at hand are written.
    std::array<uint8_t, kJpegHeaderBytes> header{};
    buildPageHeader(header.data(), kind, s, true, dataBytes, next);
    if (!file.seek(0)) {
        return rc::SeekFailed;
    }
    if (!file.writeAt(0, header.data(), headerBytes)) {
        return rc::WriteFailed;
    }
    if (!withPrivatePages) {
        s.FileBytes = static_cast<uint32_t>(dataEnd);
        return rc::Ok;
    }
    // Filled in by writeColourPrivatePages and taken over as the file size once that has
    // succeeded.
    uint64_t end = 0;
    int16_t r =
        writeColourPrivatePages(file, dataEnd, slot, thumbnailQuality(s), newPageBlock(slot), end);
    if (r != rc::Ok) {
        return r;
    }
    s.FileBytes = static_cast<uint32_t>(end);
    return rc::Ok;
}
} // namespace

int16_t finishPageFile(OpenFile& file, int slot, bool withPrivatePages) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    switch (PageKind kind = pageKindOf(*s)) {
    // A layered page needs nothing from this function and counts as finished.
    case PageKind::Layered:
        return rc::Ok;
    case PageKind::Bilevel:
        return finishBilevel(file, slot, *s, withPrivatePages);
    case PageKind::Rgb:
    case PageKind::Jpeg:
        return finishColour(file, slot, *s, kind, withPrivatePages);
    default:
        return rc::BadArgument;
    }
}

int16_t FinishPageFile(int slot, bool withPrivatePages) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    // Works on the slot's own output file, while finishPageFile takes a file from its caller.
    OpenFile* file = openFileOf(s->OutputFile);
    if (file == nullptr) {
        return rc::Refused;
    }
    return finishPageFile(*file, slot, withPrivatePages);
}

int16_t WriteRgbRows(OpenFile& file, int slot) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    // With doubled rows only rows 0, 2, 4 and so on are written, so 200 appended rows become 100
    // in the file.
    const int step = hasDoubledRows(*s) ? 2 : 1;
    // Counted from the width and not from the stride, so padding at the end of a slot row stays
    // out of the file.
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(s->Width);
    std::vector<uint8_t> row(rowBytes);
    for (int y = 0; y < s->RowsAppended; y += step) {
        const uint8_t* p = slotRowFromTop(*s, y);
        for (std::size_t x = 0; x < rowBytes; x += 3) {
            // The slot keeps blue first and the file wants red first, so the outer two bytes of
            // each pixel change places.
            row[x] = p[x + 2];
            row[x + 1] = p[x + 1];
            row[x + 2] = p[x];
        }
        if (!file.write(row.data(), rowBytes)) {
            return rc::WriteFailed;
        }
    }
    return rc::Ok;
}

namespace {
template <typename WriteData>
int16_t saveColourPage(OpenFile& file, int slot, uint16_t type, WriteData writeData) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    // A slot that already has an output file of its own is refused before its type or header is
    // touched.
    if (s->OutputFile != 0) {
        return rc::AlreadyWriting;
    }
    s->Type = type;
    int16_t r = writePageHeader(file, *s);
    if (r != rc::Ok) {
        return r;
    }
    r = writeData();
    if (r != rc::Ok) {
        return r;
    }
    int64_t end = file.size();
    if (end < 0) {
        return rc::SeekFailed;
    }
    // Turns the start of the data into its length, as finishColour expects: a start of 300 and a
    // file end of 1300 give 1000. This must come after the data is written and before
    // finishPageFile.
    s->DataOffset = static_cast<uint32_t>(static_cast<uint64_t>(end) - s->DataOffset);
    return finishPageFile(file, slot, false);
}
} // namespace

int16_t SaveRgbPageFile(OpenFile& file, int slot) {
    return saveColourPage(file, slot, 1, [&] { return WriteRgbRows(file, slot); });
}

int16_t SaveJpegPageFile(OpenFile& file, int slot, int quality) {
    // The quality travels in the type code, 80 as 480, which is the form thumbnailQuality takes
    // apart again.
    return saveColourPage(file, slot, static_cast<uint16_t>(quality + 400),
                          [&] { return writeSlotAsJpeg(file, slot, quality); });
}

} // namespace tvx::kvscan
