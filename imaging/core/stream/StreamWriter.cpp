/*
 * Receives a page in pieces and turns it into rows of an image slot, bytes of the page file and a
 * display picture that grows as rows arrive. appendImageData passes data to appendPiece, which
 * collects it in PendingBuffer, takes out the complete rows, decodes or encodes them where the
 * page type asks for it and keeps the remainder for the next call; renderNewRows then scales what
 * is new. Progress, bit positions and buffers live in the ImageSlot between calls.
 * endAppendImageData must come last: it closes the code, writes colour pages, finishes the file
 * and releases the working buffers.
 */
#include "imaging/core/stream/StreamWriter.h"

#include "imaging/core/common/BitTables.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/display/RenderMinipic.h"
#include "imaging/core/display/ScaleSlotRegion.h"
#include "imaging/core/files/FileTable.h"
#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/host/HostHooks.h"
#include "imaging/core/memory/SharedHandles.h"
#include "imaging/core/pagefile/JpegSlotWriter.h"
#include "imaging/core/pagefile/PageFileWriter.h"
#include "imaging/core/slotops/SlotOperations.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace tvx::kvscan::stream {

namespace {

constexpr uint8_t kHeaderMark[16] = {0x00, 0x01, 0xFF, 0xFE, 'Q',  'H',  'D',  'R',
                                     0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
constexpr uint32_t kWriteOutAbove = 31999;
constexpr int kRenderEvery = 8;
constexpr std::size_t kG4BlockStart = 130;
// NoRowTakenYet once the Group 4 code of a type 4 page has ended.
constexpr uint8_t kCodeEnded = 254;

// Types in this range get a CodedOutput buffer and a saved writer position; of them, 260 is the
// one whose rows appendPiece encodes as they arrive.
bool isCodingType(const ImageSlot& s) {
    return s.Type >= 256 && s.Type <= 399;
}

int rowStep(const ImageSlot& s) {
    return hasDoubledRows(s) ? 2 : 1;
}

bool allRowsArrived(const ImageSlot& s) {
    // With doubled rows a page counts as full when fewer than two slot rows are free: at Height 7
    // it is full after 6 rows, since 6 + 1 >= 7.
    return hasDoubledRows(s) ? s.RowsAppended + 1 >= s.Height : s.RowsAppended >= s.Height;
}

void invertRow(uint8_t* row, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        row[i] = static_cast<uint8_t>(~row[i]);
    }
}

// Stores one page row at the next free rows of the slot (twice when rows
// are doubled).
void storeRow(ImageSlot& s, const uint8_t* row, std::size_t bytes) {
    // RowsAppended counts slot rows, not page rows, so one page row moves it by 2 when rows are
    // doubled. The Height test in the loop keeps a pair from running past the slot.
    const int step = rowStep(s);
    for (int k = 0; k < step && s.RowsAppended < s.Height; ++k) {
        std::memcpy(slotRowFromTop(s, s.RowsAppended), row, bytes);
        ++s.RowsAppended;
    }
}

// Appends at FileBytes and moves both byte counters only after the write succeeded, so a failed
// write leaves the position unchanged. Callers may treat Ok as "these bytes are dealt with", with
// or without an open file.
int16_t writeToFile(ImageSlot& s, const uint8_t* bytes, std::size_t n) {
    if (n == 0) {
        return rc::Ok;
    }
    OpenFile* file = openFileOf(s.OutputFile);
    if (file == nullptr) {
        return rc::Ok; // a memory-only page keeps nothing
    }
    if (!file->writeAt(s.FileBytes, bytes, n)) {
        return rc::WriteFailed;
    }
    s.FileBytes += static_cast<uint32_t>(n);
    s.CodedBytes += static_cast<uint32_t>(n);
    return rc::Ok;
}

// The change lists of the slot, current and reference by the parity of
// the rows taken.
struct Lists {
    g4::ChangeList current;
    g4::ChangeList reference;
};
Lists listsOf(ImageSlot& s) {
    const std::size_t n = globalSize(s.CurrentChangeList) / sizeof(int16_t);
    g4::ChangeList a(s.CurrentChangeListData, n);
    g4::ChangeList b(s.ReferenceChangeListData, n);
    // The two lists swap roles with each page row instead of being copied: row 0 is built in a
    // against b, row 1 in b against a, which still holds row 0. Dividing by the row step keeps
    // this right for doubled rows, where RowsAppended runs 0, 2, 4 for page rows 0, 1, 2.
    const int taken = s.RowsAppended / rowStep(s);
    return taken % 2 == 0 ? Lists{a, b} : Lists{b, a};
}

bool ensureChangeLists(int slot, ImageSlot& s) {
    if (s.CurrentChangeListData != nullptr && s.ReferenceChangeListData != nullptr) {
        return true;
    }
    return AllocChangeLists(slot) == rc::Ok && usedSlot(slot) != nullptr;
}

// Whether the code at a bit offset begins with two end-of-line codes (the
// end of the page).
bool atEndOfPage(const uint8_t* code, std::size_t size, uint64_t bit) {
    auto bitAt = [&](uint64_t b) {
        const std::size_t byte = static_cast<std::size_t>(b >> 3);
        // A bit past the end of the data reads as 1, so code that breaks off inside a run of zeros
        // is not mistaken for the end of the page.
        return byte < size ? (code[byte] >> (7 - (b & 7))) & 1 : 1;
    };
    for (int k = 0; k < 24; ++k) {
        // An end-of-line code is eleven zeros and a one, so in the 24 bits tested just bits 11 and
        // 23 are set.
        const int want = (k == 11 || k == 23) ? 1 : 0;
        if (bitAt(bit + static_cast<uint64_t>(k)) != want) {
            return false;
        }
    }
    return true;
}

// The 24-bit row of a row of samples: three planes (8 bits a sample) or
// one grey plane of 2, 4 or 8 bits.
void samplesToBgr(const ImageSlot& s, const uint8_t* in, uint8_t* out) {
    const int w = s.Width;
    const int bits = s.RequestedBitsPerSample == 0 ? 8 : s.RequestedBitsPerSample;
    auto widen = [bits](const uint8_t* plane, int x) -> uint8_t {
        switch (bits) {
        case 1:
            return ((plane[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFF : 0x00;
        case 2: {
            const int v = (plane[x >> 2] >> (6 - 2 * (x & 3))) & 3;
            // Multiplying by 0x55, or by 0x11 for four bits, repeats the sample's bits across the
            // byte, so the full range is reached: 2 becomes 0xAA and 3 becomes 0xFF.
            return static_cast<uint8_t>(v * 0x55);
        }
        case 4: {
            const int v = (plane[x >> 1] >> (4 - 4 * (x & 1))) & 15;
            return static_cast<uint8_t>(v * 0x11);
        }
        default:
            return plane[x];
        }
    };
    const std::size_t planeBytes = static_cast<std::size_t>(w) * bits / 8;
    if (s.RequestedSamplesPerPixel >= 3) {
        for (int x = 0; x < w; ++x) {
            // The planes arrive as red, green, blue while the slot stores blue, green, red, so the
            // first plane fills byte 2 of each pixel and the third fills byte 0.
            out[3 * x + 2] = widen(in, x);
            out[3 * x + 1] = widen(in + planeBytes, x);
            out[3 * x] = widen(in + 2 * planeBytes, x);
        }
    } else {
        for (int x = 0; x < w; ++x) {
            const uint8_t v = widen(in, x);
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
        }
    }
}

std::size_t incomingRowBytes(const ImageSlot& s) {
    if (s.BitsPerPixel == 24) {
        const int bits = s.RequestedBitsPerSample == 0 ? 8 : s.RequestedBitsPerSample;
        const int samples = s.RequestedSamplesPerPixel >= 3 ? 3 : 1;
        if (samples == 3) {
            // Three-sample rows are padded as a whole to a multiple of 4 bytes: width 10 at 8 bits
            // is 240 bits, or 30 bytes, and gives 32. A single plane is rounded up to whole bytes
            // only.
            return (static_cast<std::size_t>(bits) * samples * s.Width + 31) / 8 / 4 * 4;
        }
        return (static_cast<std::size_t>(s.Width) * bits + 7) / 8;
    }
    return s.IncomingRowLength != 0 ? s.IncomingRowLength : s.PackedRowBytes;
}

// ---- A whole page handed over by handle ---------------------------------

// One pixel of a 4-bit or 8-bit bitmap row through its colour table (blue,
// green, red, 0), as blue, green, red; an index past the table is black.
void paletteToBgr(const uint8_t* row, int bits, int x, const uint8_t* table, uint32_t colours,
                  uint8_t* out) {
    // In a 4-bit row the high half of a byte is the left pixel: x = 5 reads the low half of byte
    // 2.
    const unsigned index = bits == 8 ? row[x] : (row[x >> 1] >> ((x & 1) == 0 ? 4 : 0)) & 0x0F;
    if (index >= colours) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    std::memcpy(out, table + 4 * index, 3);
}

int16_t copyBitmap(ImageSlot& s, GlobalHandle block) {
    const uint8_t* d = globalLock(block);
    const std::size_t size = globalSize(block);
    // Only an uncompressed bitmap with the plain 40-byte header is taken. The size test stands
    // first so that the header fields are read only from a block long enough to hold them.
    if (size < 40 || le::u32(d) != 40 || le::u32(d + 16) != 0) {
        return kBitmapRefused;
    }
    const int32_t width = le::i32(d + 4);
    const int32_t height = le::i32(d + 8);
    const int bits = le::u16(d + 14);
    const int pageRows = s.Height / rowStep(s);
    if (width <= 0 || height <= 0) {
        return kBitmapRefused;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
        return rc::Ok; // other depths copy nothing
    }
    const uint32_t tableEntries = bits <= 8 ? (1u << bits) : 0;
    const uint32_t used = le::u32(d + 32);
    const uint32_t colours =
        bits <= 8 ? (used != 0 && used < tableEntries ? used : tableEntries) : 0;
    // The pixels start after as many table entries as the header declares, while colours limits
    // look-ups to what the depth can address. An 8-bit bitmap declaring 16 colours has its pixels
    // at 40 + 64 = 104; one declaring 0 has the full 256 entries and pixels at 1064.
    const uint64_t offset = 40 + 4ull * (bits <= 8 && used != 0 ? used : tableEntries);
    const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    // The products are formed in 64 bits, so a huge width or height cannot wrap round and slip
    // under the size test.
    if (offset + stride * height > size || stride * height >= 8000000) {
        return kBitmapRefused;
    }
    // Bilevel rows are copied whole, so height and row length must match the page exactly. Colour
    // bitmaps may differ in size from the page and are cut to the part both share.
    if (bits == 1) {
        if (s.BitsPerPixel != 1 || height != pageRows ||
            stride != (static_cast<uint64_t>(s.Width) + 31) / 32 * 4) {
            return kBitmapRefused;
        }
    } else if (s.BitsPerPixel != 24) {
        return kBitmapRefused; // colour pixels have no place in a bilevel page
    }
    const std::size_t rowBytes =
        bits == 1 ? s.PackedRowBytes : 3u * static_cast<std::size_t>(s.Width);
    // The row starts as zeros and just the shared columns are overwritten, so columns beyond a
    // narrower colour bitmap stay black.
    std::vector<uint8_t> row(rowBytes, 0);
    const int columns = std::min<int>(width, s.Width);
    // A bitmap handed over replaces the page from its first row, whatever rows were stored before.
    s.RowsAppended = 0;
    for (int y = 0; y < std::min(height, pageRows); ++y) {
        // Bitmaps run bottom-up.
        const uint8_t* in = d + offset + stride * static_cast<uint64_t>(height - 1 - y);
        if (bits == 1) {
            std::memcpy(row.data(), in, rowBytes);
        } else if (bits == 24) {
            std::memcpy(row.data(), in, 3u * static_cast<std::size_t>(columns));
        } else {
            for (int x = 0; x < columns; ++x) {
                paletteToBgr(in, bits, x, d + 40, colours, row.data() + 3 * x);
            }
        }
        storeRow(s, row.data(), rowBytes);
    }
    return rc::Ok;
}

int16_t decodeG4Block(ImageSlot& s, GlobalHandle block) {
    const uint8_t* d = globalLock(block);
    const std::size_t size = globalSize(block);
    if (size <= kG4BlockStart) {
        return rc::BadFileStructure;
    }
    g4::StripDecoder decoder(s.Width);
    // The code begins after the first 130 bytes of the block, which is why a block of 130 bytes or
    // fewer was turned down above.
    decoder.start(std::span<const uint8_t>(d + kG4BlockStart, size - kG4BlockStart));
    std::vector<uint8_t> row(s.PackedRowBytes);
    s.RowsAppended = 0;
    while (!allRowsArrived(s) && s.RowsAppended < s.Height) {
        decoder.decodeRow(row.data(), row.size());
        storeRow(s, row.data(), row.size());
    }
    return rc::Ok;
}

// Cuts a Group 4 page handed over with cropping to the sheet of paper in
// it: the box around every byte that holds four white pixels in a row, in
// this row and the next one, widened by a byte each side and by 8 rows
// above and 7 below.
int16_t cropToPaper(int slot, ImageSlot& s) {
    const int step = rowStep(s);
    if (s.BitsPerPixel != 1 || s.Height < 5 || s.Width < 17) {
        return rc::Ok;
    }
    const uint8_t* paper = whiteRunTable();
    const int bytes = s.PackedRowBytes;
    int left = bytes;
    int right = 0;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y + step < s.Height; y += step) {
        const uint8_t* row = slotRowFromTop(s, y);
        const uint8_t* below = slotRowFromTop(s, y + step);
        for (int i = 0; i < bytes; ++i) {
            if (paper[row[i]] != 0 && paper[below[i]] != 0) {
                left = std::min(left, i);
                // right is one past the last matching byte, while bottom is the last matching row
                // itself; the end row is therefore raised by one when the box is passed on.
                right = std::max(right, i + 1);
                if (top < 0) {
                    top = y;
                }
                bottom = y;
            }
        }
    }
    if (top < 0 || right == 0) {
        return rc::Ok;
    }
    // With left 3, right 10, top 20 and bottom 90 in a large page, the bytes run from 2 up to 11
    // and the rows from 12 to 97, passed as end 98. The limits keep the widened box inside the
    // page.
    const int fromByte = std::max(left - 1, 0);
    const int toByte = std::min(right + 1, bytes);
    const int fromRow = std::max(top - 8, 0);
    const int toRow = std::min(bottom + 7, s.Height - 1);
    const int16_t r = CropToByteBox(slot, fromByte, toByte, fromRow, toRow + 1);
    if (r != rc::Ok) {
        return r;
    }
    ImageSlot& cut = *usedSlot(slot);
    // Code and pending data made for the uncropped page are dropped, and the writer goes back to
    // its empty state. PendingBuffer is the very block appendPiece is working on, so after a crop
    // appendPiece must return without using its pointer again; takeStreamHeader ensures that by
    // setting pageDone.
    globalFree(cut.CodedOutput);
    cut.CodedOutput = nullptr;
    cut.CodedOutputFill = 0;
    cut.CoderBitPosition = 7;
    globalFree(cut.PendingBuffer);
    cut.PendingBuffer = nullptr;
    cut.PendingFill = 0;
    cut.PendingConsumed = 0;
    if (ImageSlot* display = usedSlot(cut.DisplaySlot)) {
        // The picture drawn so far shows the uncropped page, so scaling has to begin again at
        // display row 0.
        display->DisplayRowsReady = 0;
        display->DisplayDirty = 1;
    }
    return rc::Ok;
}

// Codes the whole page into the file at once (a page handed over by
// handle).
int16_t codeWholePage(ImageSlot& s) {
    if (openFileOf(s.OutputFile) == nullptr) {
        if (s.BitsPerPixel == 1 && s.InvertFlag) {
            for (int y = 0; y < s.Height; ++y) {
                invertRow(slotRowFromTop(s, y), s.PackedRowBytes);
            }
        }
        s.RowsAppended = s.Height;
        return rc::Ok;
    }
    const int step = rowStep(s);
    // Inverting the slot itself before coding keeps the stored pixels and the code in the file the
    // same.
    if (s.BitsPerPixel == 1 && s.InvertFlag) {
        for (int y = 0; y < s.Height; ++y) {
            invertRow(slotRowFromTop(s, y), s.PackedRowBytes);
        }
    }
    s.RowsAppended = s.Height;
    if (s.BitsPerPixel != 1) {
        return rc::Ok; // colour pages are written at the end
    }
    // The low byte is 4 for type 4 and also for type 260 (256 + 4), so both are coded here in one
    // go.
    if ((s.Type & 0xFF) == 4) {
        // The bottom-up slot read top row first, every other row when
        // doubled.
        const std::ptrdiff_t stride = -static_cast<std::ptrdiff_t>(s.Stride) * step;
        std::vector<uint8_t> code =
            g4::encodePage(slotRowFromTop(s, 0), stride, s.Width, s.Height / step);
        return writeToFile(s, code.data(), code.size());
    }
    if (s.Type < 256 && s.Type != 12) {
        // Stepping by the row step writes a doubled row once, so the file holds page rows, not
        // slot rows.
        for (int y = 0; y < s.Height; y += step) {
            if (int16_t r = writeToFile(s, slotRowFromTop(s, y), s.PackedRowBytes); r != rc::Ok) {
                return r;
            }
        }
    }
    return rc::Ok;
}

// A stream header at the start of the pending data: read and removed.
int16_t takeStreamHeader(int slot, ImageSlot& s, uint8_t* pending, bool& pageDone) {
    pageDone = false;
    // A header is looked for only while no row length is known. Once the first piece has passed,
    // appendPiece has set IncomingRowLength, and the same sixteen bytes later in the stream are
    // ordinary image data.
    if (s.IncomingRowLength != 0 || s.PendingFill < 32 ||
        std::memcmp(pending, kHeaderMark, sizeof kHeaderMark) != 0) {
        return rc::Ok;
    }
    const uint16_t h = le::u16(pending + 16);
    // A length outside these limits leaves the bytes in place as image data, and the upper limit
    // keeps the move below from running past the pending bytes.
    if (h < 32 || h > s.PendingFill) {
        return rc::Ok;
    }
    // Kinds 1 and 4 hand over a bitmap; 2, 3, 5 and 6 a block of Group 4 code, of which 2 and 5
    // are also cropped.
    const uint8_t kind = pending[20];
    const uint16_t rowLength = le::u16(pending + 22);
    const uint8_t invert = pending[24];
    // Handles are registered 32-bit numbers; the 2-byte handles of kinds
    // 1-3 name no block of ours.
    const uint32_t handle = kind <= 3 ? le::u16(pending + 26) : le::u32(pending + 26);
    std::memmove(pending, pending + h, s.PendingFill - h);
    s.PendingFill = static_cast<uint16_t>(s.PendingFill - h);
    // Row length and inversion are taken even if no block goes with the header, because they then
    // describe the rows that follow it in the stream.
    if (kind == 1 || kind == 4) {
        s.IncomingRowLength = rowLength;
        s.InvertFlag = invert != 0 ? 1 : 0;
    }
    GlobalHandle block = registeredBlock(handle);
    if (block == nullptr || kind < 1 || kind > 6) {
        return rc::Ok; // nothing handed over
    }
    int16_t r = rc::Ok;
    if (kind == 1 || kind == 4) {
        r = copyBitmap(s, block);
    } else {
        if (!ensureChangeLists(slot, s)) {
            return rc::NoMemory;
        }
        r = decodeG4Block(s, block);
        // This keeps codeWholePage from inverting the decoded page on account of an earlier
        // setting.
        s.InvertFlag = 0;
    }
    // The block belongs to this code once handed over, so it is freed after reading whether or not
    // the page could be made from it.
    freeRegisteredBlock(handle);
    if (r == rc::Ok && (kind == 2 || kind == 5)) {
        r = cropToPaper(slot, s);
    }
    ImageSlot& page = *usedSlot(slot); // the crop may have moved the pixels
    page.IncomingRowLength = page.PackedRowBytes;
    if (r != rc::Ok) {
        page.RowsAppended = 0;
        return r;
    }
    pageDone = true;
    return codeWholePage(page);
}

// ---- One piece -----------------------------------------------------------

int16_t appendPiece(int slot, int32_t count, const uint8_t* data) {
    ImageSlot* sp = usedSlot(slot);
    if (sp == nullptr) {
        return rc::BadSlot;
    }
    ImageSlot& s = *sp;
    if (s.DisplaySlot == 0) {
        return rc::BadRecord;
    }
    if (s.OutputFile < 0) {
        return rc::NoThumbnail;
    }
    if (ImageSlot* display = usedSlot(s.DisplaySlot)) {
        display->StreamingDisplay = 1;
    }
    if (count == 0) {
        return rc::Ok;
    }
    static const std::array<uint8_t, kEndBlockBytes> endBlock{};
    // A count of 1 without data marks the end of the page. The zero block put in its place passes
    // through the pending buffer, but realFill leaves it out, so it is neither decoded nor written
    // as image data.
    const bool end = count == 1 && data == nullptr;
    if (end) {
        data = endBlock.data();
        count = kEndBlockBytes;
    }
    if (data == nullptr || count < 0) {
        return rc::BadArgument;
    }
    // Surplus data after the last row is accepted and dropped. Type 260 goes on, because its code
    // still has to be closed once the rows are complete.
    if (s.Type != 260 && allRowsArrived(s)) {
        return rc::Ok;
    }
    // A piece that does not fit is refused before anything of it is stored. The end block is only
    // padding, so it is shortened instead; count is changed with it, which keeps realFill exact.
    if (s.PendingFill + static_cast<std::size_t>(count) > kPendingBytes) {
        if (!end) {
            return kOverflow;
        }
        count = static_cast<int32_t>(kPendingBytes - s.PendingFill);
    }
    if (s.PendingBuffer == nullptr) {
        s.PendingBuffer = globalAlloc(kPendingBytes);
        if (s.PendingBuffer == nullptr) {
            return rc::NoMemory;
        }
        s.PendingFill = 0;
        s.PendingConsumed = 0;
    }
    g4::CodeWriter writer;
    if (isCodingType(s)) {
        if (s.CodedOutput == nullptr) {
            s.CodedOutput = globalAlloc(kCodedBytes);
            if (s.CodedOutput == nullptr) {
                return rc::NoMemory;
            }
            s.CodedOutputFill = 0;
            s.CoderBitPosition = 7;
        }
        writer.out = globalLock(s.CodedOutput);
        writer.capacity = kCodedBytes;
        // A coded row can end inside a byte, so the writer resumes at the saved byte and bit
        // rather than at a new byte.
        g4::restorePosition(writer, {s.CodedOutputFill, s.CoderBitPosition});
    }
    auto saveWriter = [&] {
        const g4::CodeWriterPosition p = g4::savePosition(writer);
        s.CodedOutputFill = static_cast<uint16_t>(p.offset);
        s.CoderBitPosition = p.bitPos;
    };
    // The end of the Group 4 code written by this writer.
    auto finishCode = [&]() -> int16_t {
        g4::PutEndOfFacsimileBlock(writer);
        const int16_t r = writeToFile(s, writer.out, writer.offset);
        // The writer returns to offset 0 and bit 7, the position a newly allocated CodedOutput
        // starts with.
        writer.offset = 0;
        writer.out[0] = 0;
        writer.bitPos = 7;
        saveWriter();
        return r;
    };
    // The end piece of a type 260 page stops here, before the pending bytes are looked at, so an
    // incomplete last row does not enter the code.
    if (s.Type == 260 && (end || allRowsArrived(s))) {
        return finishCode();
    }

    uint8_t* pending = globalLock(s.PendingBuffer);
    std::memcpy(pending + s.PendingFill, data, static_cast<std::size_t>(count));
    s.PendingFill = static_cast<uint16_t>(s.PendingFill + count);

    bool pageDone = false;
    if (int16_t r = takeStreamHeader(slot, s, pending, pageDone); r != rc::Ok || pageDone) {
        return r;
    }
    // The pending bytes that are data (the end block is not).
    const std::size_t realFill =
        end ? s.PendingFill - static_cast<std::size_t>(count) : s.PendingFill;
    if (s.IncomingRowLength == 0) {
        s.IncomingRowLength = s.PackedRowBytes;
    }

    const bool colour = s.BitsPerPixel == 24;
    const std::size_t n = incomingRowBytes(s);
    const std::size_t rowBytes = colour ? 3u * static_cast<std::size_t>(s.Width) : s.PackedRowBytes;
    std::vector<uint8_t> row(std::max(rowBytes, n) + 8, 0);
    std::size_t consumed = s.PendingConsumed;
    int16_t result = rc::Ok;

    // Type 4 data is Group 4 code already. It is decoded here only to fill the slot, and the file
    // receives the incoming bytes themselves further down.
    if (s.Type == 4 && s.BitsPerPixel == 1) {
        if (!ensureChangeLists(slot, s)) {
            return rc::NoMemory;
        }
        g4::CodeReader reader;
        while (!allRowsArrived(s) && s.NoRowTakenYet != kCodeEnded) {
            // Rows are decoded with 4,096 bytes of look-ahead, or at the end
            // up to the last real byte.
            if (!end && s.PendingFill - consumed < kEndBlockBytes) {
                break;
            }
            reader.start(pending, end ? realFill : s.PendingFill);
            // A row of code may start at any bit. With consumed at 100 and CoderBitOffset at 3,
            // reading starts at bit 803; if the row ends at byte 140, bit 5, those two numbers are
            // kept for the next row or the next piece.
            reader.bitOffset = static_cast<uint64_t>(consumed) * 8 + s.CoderBitOffset;
            if (end && reader.byteOffset() >= realFill) {
                break;
            }
            if (atEndOfPage(pending, realFill, reader.bitOffset)) {
                s.NoRowTakenYet = kCodeEnded;
                break;
            }
            Lists lists = listsOf(s);
            // The value 255 marks a page without rows. Group 4 codes the first row against an
            // imaginary white row, so the reference list has to be preset once before decoding
            // starts.
            if (s.NoRowTakenYet == 255) {
                g4::presetDecoderReference(lists.reference, s.Width);
                s.NoRowTakenYet = 0;
            }
            g4::DecodeG4Row(reader, lists.current, lists.reference, s.Width);
            g4::PaintChangeList(lists.current, row.data(), s.PackedRowBytes);
            consumed = reader.byteOffset();
            s.CoderBitOffset = static_cast<uint8_t>(reader.bitInByte());
            if (s.InvertFlag) {
                invertRow(row.data(), s.PackedRowBytes);
            }
            storeRow(s, row.data(), rowBytes);
        }
    } else {
        // Only complete rows are taken: with 1000 bytes pending and rows of 216, four rows use 864
        // bytes and 136 wait for the next piece.
        while (!allRowsArrived(s) && realFill - consumed >= n && n > 0) {
            uint8_t* in = pending + consumed;
            if (colour) {
                samplesToBgr(s, in, row.data());
            } else {
                std::memcpy(row.data(), in, rowBytes);
                if (s.InvertFlag) {
                    invertRow(row.data(), rowBytes);
                }
            }
            consumed += n;
            if (s.Type == 260) {
                if (!ensureChangeLists(slot, s)) {
                    return rc::NoMemory;
                }
                // listsOf chooses by RowsAppended, so the row must be encoded before storeRow
                // moves that counter; otherwise the two lists would change places too early.
                Lists lists = listsOf(s);
                if (s.NoRowTakenYet == 255) {
                    g4::presetEncoderReference(lists.reference, s.Width);
                    s.NoRowTakenYet = 0;
                }
                g4::RowToChangeList(lists.current, row.data(), s.Width);
                g4::EncodeG4Row(writer, lists.current, lists.reference, s.Width);
                // Whole bytes go to the file, and the unfinished byte moves to the front so that
                // the next row continues in it. At offset 32000 and bit 3, bytes 0 to 31999 are
                // written, byte 32000 becomes byte 0 and the bit stays 3. A failed write is
                // remembered in result while the remaining rows still reach the slot.
                if (writer.offset > kWriteOutAbove) {
                    if (int16_t r = writeToFile(s, writer.out, writer.offset); r != rc::Ok) {
                        result = r;
                    }
                    writer.out[0] = writer.out[writer.offset];
                    writer.offset = 0;
                }
            }
            s.NoRowTakenYet = 0;
            storeRow(s, row.data(), rowBytes);
        }
    }

    // Bilevel data of types below 256 goes to the file as it was handed
    // over, as far as it was used; a layered page is coded from the slot.
    if (!colour && s.Type < 256 && s.Type != 12 && result == rc::Ok) {
        // Normally just the bytes used up are written. If the next type 4 row starts inside byte
        // 140, bytes 0 to 139 go out and byte 140 stays pending, so it is not written twice. At
        // the end the rest up to realFill follows, including any code after the last decoded row.
        const std::size_t raw = end && s.Type == 4 ? realFill : std::min(consumed, realFill);
        result = writeToFile(s, pending, raw);
        if (result == rc::Ok) {
            consumed = std::max(consumed, raw);
        }
    }
    consumed = std::min<std::size_t>(consumed, s.PendingFill);
    // Unused bytes move to the front, so the next piece joins on directly behind them and a row
    // split between two pieces is whole again.
    std::memmove(pending, pending + consumed, s.PendingFill - consumed);
    s.PendingFill = static_cast<uint16_t>(s.PendingFill - consumed);
    s.PendingConsumed = 0;
    if (end) {
        s.PendingFill = 0; // the end block is not data
    }
    if (isCodingType(s)) {
        if (end && s.Type == 260) {
            const int16_t r = finishCode();
            return result != rc::Ok ? result : r;
        }
        // Without this the next piece would resume at the old position and overwrite the code just
        // made.
        saveWriter();
    }
    return result;
}

// Renders the rows that arrived since the last time into the display slot.
int16_t renderNewRows(ImageSlot& s, int slot, bool always) {
    ImageSlot* display = usedSlot(s.DisplaySlot);
    if (display == nullptr || s.Height == 0) {
        return rc::Ok;
    }
    // Drawing waits until eight more slot rows have arrived, which saves a scaling run for each
    // small piece; always lets the end of the page draw a smaller rest.
    if (!always && s.RowsAppended < s.RowsRendered + kRenderEvery) {
        return rc::Ok;
    }
    const int displayRows = display->ZoomedHeight != 0 ? display->ZoomedHeight : display->Height;
    const int from = display->DisplayRowsReady;
    // The division rounds down: with Height 2200, 550 display rows and 1000 rows arrived, display
    // rows up to 250 are due, and if 240 were ready just the ten new ones are scaled. The product
    // is formed in 64 bits.
    const int to =
        std::min<int>(display->Height, static_cast<int>(static_cast<int64_t>(s.RowsAppended) *
                                                        displayRows / s.Height));
    if (to > from) {
        const int16_t r =
            ScaleSlotRegion(s.DisplaySlot, slot, 0, from, display->Width, to - from, 0);
        if (r < 0) {
            return r;
        }
        display->DisplayRowsReady = static_cast<uint16_t>(to);
        display->DisplayDirty = 1;
    }
    // A layered page is coded as it is shown.
    if (s.Type == 12 && openFileOf(s.OutputFile) != nullptr) {
        // The codec is given the total of rows present so far, not the number of new ones.
        const int16_t r = compressLayeredRows(static_cast<int16_t>(slot), s.RowsAppended);
        if (r != rc::Ok) {
            return r;
        }
    }
    // The count moves on only after scaling and layered coding both succeeded, so after a failure
    // the next call does not wait for eight more rows.
    s.RowsRendered = s.RowsAppended;
    return rc::Ok;
}

// The end of a layered page: every row (those that never arrived too) goes
// to the codec, which finishes the page file. 1 or the first failure.
int16_t endLayeredPage(ImageSlot& s, int slot) {
    int16_t result = compressLayeredRows(static_cast<int16_t>(slot), s.Height);
    // The codec is asked to finish even if coding the rows failed; the earlier failure is the one
    // reported.
    const int16_t finished = finishLayeredPage(static_cast<int16_t>(slot));
    if (result == rc::Ok) {
        result = finished;
    }
    closeOpenFile(s.OutputFile);
    // With OutputFile cleared, endAppendImageData does not go on to finish the same file by the
    // general route. The full row count set next keeps it from trimming the page.
    s.OutputFile = 0;
    s.RowsAppended = s.Height;
    s.RowsRendered = s.Height;
    return result;
}

} // namespace

int16_t appendImageData(int slot, int32_t count, const uint8_t* data) {
    int16_t r = rc::Ok;
    // A large piece goes in as two halves, so rows from the first half leave the pending buffer
    // before the second arrives. An odd count loses nothing: 2n + 1 bytes become n and n + 1.
    if (count > kSplitAbove && data != nullptr) {
        const int32_t first = count / 2;
        r = appendPiece(slot, first, data);
        if (r >= 0) {
            r = appendPiece(slot, count - first, data + first);
        }
    } else {
        r = appendPiece(slot, count, data);
    }
    if (r < 0) {
        return r;
    }
    // The slot is looked up afresh because a crop during the append may have changed it.
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    const int16_t shown = renderNewRows(*s, slot, false);
    return shown < 0 ? shown : rc::Ok;
}

int16_t endAppendImageData(int slot) {
    ImageSlot* sp = usedSlot(slot);
    if (sp == nullptr) {
        return rc::BadSlot;
    }
    if (sp->OutputFile < 0) {
        return rc::NoThumbnail;
    }
    // Only these two types can have Group 4 code still open or undecoded, so only they need the
    // end piece.
    if (sp->Type == 4 || sp->Type == 260) {
        appendImageData(slot, 1, nullptr);
        sp = usedSlot(slot);
        if (sp == nullptr) {
            return rc::BadSlot;
        }
    }
    ImageSlot& s = *sp;
    renderNewRows(s, slot, true);
    int16_t result = rc::Ok;
    if (s.Type == 12 && openFileOf(s.OutputFile) != nullptr) {
        result = endLayeredPage(s, slot);
    }
    // Trimming follows the last drawing step, which scales by the full Height, and precedes the
    // thumbnail and the file, so both see just the rows that arrived.
    if (s.RowsAppended < s.Height) {
        TrimToPresentRows(slot);
    }
    if (s.ThumbnailSlot != 0 && s.Type != 12) {
        RenderMinipic(slot);
    }
    if (ImageSlot* display = usedSlot(s.DisplaySlot)) {
        display->PaintX = s.PaintX;
        display->PaintY = s.PaintY;
        display->StreamingDisplay = 0;
    }
    if (OpenFile* file = openFileOf(s.OutputFile)) {
        // Colour rows were kept in the slot until now, so the whole picture is written here at
        // DataOffset.
        if (s.BitsPerPixel == 24) {
            int16_t r = rc::Ok;
            if (s.Type == 1) {
                file->seek(s.DataOffset);
                r = WriteRgbRows(*file, slot);
            } else if (s.Type >= 401 && s.Type <= 500) {
                file->seek(s.DataOffset);
                // The type number carries the JPEG setting: type 475 passes 75, and the range
                // allows 1 to 100.
                r = writeSlotAsJpeg(*file, slot, s.Type - 400);
            } else if (s.Type != 12) {
                r = rc::Refused;
            }
            if (r == rc::Ok) {
                const int64_t endOfFile = file->size();
                // DataOffset changes its meaning here from the start of the picture data to its
                // length: a start of 1024 and a file size of 51024 leave 50000. This must happen
                // before finishPageFile runs, and once only.
                s.DataOffset = static_cast<uint32_t>(endOfFile - s.DataOffset);
            }
            if (r != rc::Ok) {
                closeOpenFile(s.OutputFile);
                s.OutputFile = 0;
                return r;
            }
        }
        result = finishPageFile(*file, slot, true);
        closeOpenFile(s.OutputFile);
        s.OutputFile = 0;
    }
    globalFree(s.CurrentChangeList);
    globalFree(s.ReferenceChangeList);
    s.CurrentChangeList = nullptr;
    s.ReferenceChangeList = nullptr;
    // The data pointers must be cleared along with the handles, since ensureChangeLists tests
    // these pointers and would otherwise take freed lists for usable ones.
    s.CurrentChangeListData = nullptr;
    s.ReferenceChangeListData = nullptr;
    globalFree(s.PendingBuffer);
    // A null buffer makes the next appendPiece allocate a new one and set its fill count to 0.
    s.PendingBuffer = nullptr;
    globalFree(s.CodedOutput);
    s.CodedOutput = nullptr;
    if (s.ThumbnailSlot != 0) {
        FreeImageSlot(s.ThumbnailSlot, true);
        s.ThumbnailSlot = 0;
    }
    globalFree(s.IndexData);
    s.IndexData = nullptr;
    s.IndexDataLength = 0;
    return result;
}

} // namespace tvx::kvscan::stream
