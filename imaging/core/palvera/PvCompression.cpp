/*
 * Compresses the rows of an image slot into a layered page and then adds kvscan's own marks and
 * tail page. StartPVCompression opens the codec run, CompressPVRow feeds it one slot row per call
 * from the top, and FinishPVCompression ends the run and marks the page; SavePVPage does all three
 * in turn. Everything about the run lives in a CompressionContext, and compressionContext() hands
 * out one shared instance, so it holds one run at a time. The codec writes through callbacks that
 * point into this context, which must therefore stay in place until the run has ended.
 */
#include "imaging/core/palvera/PvCompression.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/palvera/PvBlankPaper.h"
#include "imaging/core/palvera/PvPageMarks.h"
#include "imaging/core/palvera/PvRecords.h"
#include "imaging/core/slots/SlotTable.h"

#include <algorithm>
#include <new>

namespace tvx::kvscan::palvera {

namespace {

constexpr int kBufferBytes = 65536;
constexpr int kCodecCodeOffset = 400;

// Moves codec codes into a range of their own, apart from the library's results: -10 becomes -410.
int16_t codecFailure(int code) {
    return static_cast<int16_t>(code - kCodecCodeOffset);
}

void* asValue(auto function) {
    return reinterpret_cast<void*>(function);
}

RowKind rowKindOf(const ImageSlot& s) {
    if (s.BitsPerPixel == 1) {
        return RowKind::Bilevel;
    }
    // A slot asked for with one sample is grey whatever its memory depth;
    // any other sample count is held as 24-bit colour and coded so.
    return s.RequestedSamplesPerPixel == 1 ? RowKind::Grey : RowKind::Colour;
}

void setProp(IPV_CompressProcess* h, int id, uint32_t value) {
    IPV_Compress_SetProp(h, id, static_cast<int32_t>(value));
}

// The grey level of a palette entry (blue, green, red, 0).
uint8_t paletteGrey(const uint8_t* table, unsigned index) {
    const uint8_t* e = table + 4 * index;
    // The weights add up to 1000 and the 500 rounds: pure red gives (255 * 299 + 500) / 1000 = 76,
    // white stays 255.
    return static_cast<uint8_t>((e[2] * 299u + e[1] * 587u + e[0] * 114u + 500u) / 1000u);
}

// One byte per pixel of a grey slot's row, whatever its memory depth.
void greyRow(const ImageSlot& s, const uint8_t* row, uint8_t* out) {
    // The palette starts 40 bytes into the slot's first segment, after the bitmap header.
    const uint8_t* table = globalLock(s.Segments[0]) + 40;
    for (int x = 0; x < s.Width; ++x) {
        switch (s.BitsPerPixel) {
        case 24:
            // Takes the first of the three bytes as the grey level, which holds as long as all
            // three are equal.
            out[x] = row[3 * x];
            break;
        case 8:
            out[x] = paletteGrey(table, row[x]);
            break;
        default:
            // Two pixels share a byte, the left one in the high half: 0x3A is entry 3 at even x
            // and entry 10 at odd x.
            out[x] = paletteGrey(table, (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F);
            break;
        }
    }
}

// A bilevel row (1 black, most significant bit first) as one byte a pixel,
// 0x00 black and 0xFF white.
void bilevelRow(const uint8_t* row, int width, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        // A byte 0x80 has only its leftmost pixel black and gives 0x00 followed by seven times
        // 0xFF.
        out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0 ? 0x00 : 0xFF;
    }
}

} // namespace

CompressionContext& compressionContext() {
    static CompressionContext context;
    return context;
}

void clearCompressionContext(CompressionContext& context) {
    // A run that is still open is ended first, while the output record is intact, because the
    // codec may write its last bytes through the callbacks during that call.
    if (context.handle != nullptr) {
        IPV_Compress_EndProcess(context.handle);
    }
    context.handle = nullptr;
    context.slot = 0;
    context.rowsTaken = 0;
    context.nextRow = 0;
    // Assigning a new vector gives the memory back; clear() would keep it.
    context.rowBuffer = std::vector<uint8_t>();
    context.output = PageOutput{};
}

bool compressionRunning(int16_t slot) {
    const CompressionContext& context = compressionContext();
    // Slot 0 asks whether any run is open, another number whether the run belongs to that slot.
    return context.handle != nullptr && (slot == 0 || context.slot == slot);
}

void setRunProperties(IPV_CompressProcess* h, const RunShape& shape) {
    const PVCompressionParams& p = compressionSettings();
    setProp(h, IPV_Prop_BufferSize, kBufferBytes);
    setProp(h, IPV_Prop_Width, shape.width);
    setProp(h, IPV_Prop_Lines, shape.lines);
    setProp(h, IPV_Prop_Resolution, shape.dpi);

    uint32_t rowBytes = shape.width;
    // Bilevel pages use fixed values for the background and do not follow the settings.
    // blankPaperLayer calls this function with the same shape, so both runs code their background
    // alike; a property set for only one of them would break that match.
    if (shape.kind == RowKind::Bilevel) {
        setProp(h, IPV_Prop_ColourType, IPV_Colour_Grey);
        setProp(h, IPV_Prop_BitsPerSample, 8);
        setProp(h, IPV_Prop_SegmentationMode, IPV_Segment_Light);
        setProp(h, IPV_Prop_ForegroundCompression, 0);
        setProp(h, IPV_Prop_BackgroundCompression, IPV_Scheme_Embedded);
        setProp(h, IPV_Prop_BackgroundFactor, 128);
        setProp(h, IPV_Prop_BackgroundQuality, 30);
    } else {
        const bool colour = shape.kind == RowKind::Colour;
        setProp(h, IPV_Prop_ColourType, colour ? IPV_Colour_RGB : IPV_Colour_Grey);
        setProp(h, IPV_Prop_BitsPerSample, p.bitsPerSample);
        setProp(h, IPV_Prop_SegmentationMode, p.segmentationMode);
        setProp(h, IPV_Prop_ForegroundCompression, p.foregroundCompression);
        setProp(h, IPV_Prop_BackgroundCompression, p.backgroundCompression);
        setProp(h, IPV_Prop_BackgroundFactor, p.backgroundFactor);
        setProp(h, IPV_Prop_BackgroundQuality, p.backgroundQuality);
        rowBytes = colour ? 3u * shape.width : shape.width;
    }
    // Must equal the bytes per row that CompressPVRow prepares: three a pixel for colour, one for
    // the other kinds.
    setProp(h, IPV_Prop_LineStride, rowBytes);

    // Tested as a signed number, so zero and values that read as negative leave the property
    // unset.
    if (static_cast<int32_t>(p.compressionRatio) > 0) {
        setProp(h, IPV_Prop_CompressionRatio, p.compressionRatio);
    }
    setProp(h, IPV_Prop_MaskCompression, p.maskCompression);
    setProp(h, IPV_Prop_AdaptiveSegmentation, p.adaptiveSegmentation);
    setProp(h, IPV_Prop_Threshold, p.threshold);
    setProp(h, IPV_Prop_Sensitivity, p.sensitivity);
    setProp(h, IPV_Prop_ForegroundFactor, p.foregroundFactor);
    setProp(h, IPV_Prop_ForegroundQuality, p.foregroundQuality);
    setProp(h, IPV_Prop_ThumbnailCompression, p.thumbnailCompression);
    setProp(h, IPV_Prop_ThumbnailWidth, p.thumbnailWidth);
    // A page with doubled rows reaches the codec at half its slot height, so its thumbnail height
    // is halved too: 200 becomes 100.
    setProp(h, IPV_Prop_ThumbnailHeight,
            static_cast<uint32_t>(shape.doubled ? static_cast<int32_t>(p.thumbnailHeight) / 2
                                                : static_cast<int32_t>(p.thumbnailHeight)));
    setProp(h, IPV_Prop_ThumbnailQuality, p.thumbnailQuality);
    setProp(h, IPV_Prop_ThumbnailBytes, p.thumbnailBytes);
}

int16_t StartPVCompression(CompressionContext& context, CodecFile file, int slot) {
    if (context.handle != nullptr) {
        // A run left open in this context is finished as a page of its own before its state is
        // thrown away.
        FinishPVCompression(context);
    }
    clearCompressionContext(context);
    const ImageSlot* sp = usedSlot(slot);
    if (sp == nullptr) {
        return rc::BadSlot;
    }
    const ImageSlot& s = *sp;
    context.slot = static_cast<int16_t>(slot);
    context.output.file = file;
    context.kind = rowKindOf(s);

    IPV_CompressProcess* h = nullptr;
    const int started = IPV_Compress_StartProcess(&h, &PVAllocate, nullptr);
    // The handle decides, not the code: without one the start has failed, and a code of 0 is then
    // reported as -100, which becomes -500.
    if (h == nullptr) {
        clearCompressionContext(context);
        return codecFailure(started != 0 ? started : -100);
    }
    context.handle = h;
    IPV_Compress_SetCallback(h, IPV_Callback_Realloc, asValue(&PVReallocate));
    IPV_Compress_SetCallback(h, IPV_Callback_Free, asValue(&PVFree));
    IPV_Compress_SetCallback(h, IPV_Callback_Read, asValue(&PVReadFile));
    // The codec keeps this address for the whole run, so the output record may be changed but not
    // moved.
    IPV_Compress_SetCallback(h, IPV_Callback_ReadUser, &context.output);
    IPV_Compress_SetCallback(h, IPV_Callback_Write, asValue(&PVWriteFile));
    IPV_Compress_SetCallback(h, IPV_Callback_WriteUser, &context.output);

    try {
        // Three bytes a pixel is enough for the widest kind, colour; grey and bilevel rows use the
        // first third.
        context.rowBuffer.assign(3u * s.Width, 0);
    } catch (const std::bad_alloc&) {
        clearCompressionContext(context);
        return rc::NoMemory;
    }
    // Doubled rows are counted once: a slot of 2200 rows held twice is announced as 1100 lines,
    // the number CompressPVRow lets through.
    context.shape = RunShape{static_cast<uint32_t>(s.Width),
                             hasDoubledRows(s) ? s.Height / 2u : static_cast<uint32_t>(s.Height),
                             s.DpiX, context.kind, hasDoubledRows(s)};
    setRunProperties(h, context.shape);

    context.nextRow = 0;
    return rc::Ok;
}

int16_t CompressPVRow(CompressionContext& context) {
    if (context.handle == nullptr) {
        return rc::NoThumbnail; // -2: no run
    }
    const ImageSlot* sp = usedSlot(context.slot);
    if (sp == nullptr) {
        return rc::BadSlot;
    }
    const ImageSlot& s = *sp;
    if (context.nextRow >= s.Height) {
        // Past the slot's last row: the codec expects no further line.
        return codecFailure(-10);
    }
    const uint8_t* row = slotRowFromTop(s, context.nextRow);
    // Both counters move before the codec is called, so a row that fails is not offered again by
    // the next call.
    ++context.nextRow;
    ++context.rowsTaken;
    // The first row of each pair is coded and the second only counted, so callers pass over every
    // slot row whether rows are doubled or not.
    if (hasDoubledRows(s) && context.rowsTaken % 2 == 0) {
        return rc::Ok; // every scanned row is held twice
    }
    uint8_t* line = context.rowBuffer.data();
    switch (context.kind) {
    case RowKind::Bilevel:
        bilevelRow(row, s.Width, line);
        break;
    case RowKind::Grey:
        greyRow(s, row, line);
        break;
    case RowKind::Colour:
        // Passed as the slot holds it (blue, green, red) although declared
        // as red, green, blue: decoding hands the bytes back in the same
        // places, and the layered pages in the archives are stored so.
        std::copy_n(row, 3u * s.Width, line);
        break;
    }
    const int r = IPV_Compress_Compress(context.handle, line, nullptr, 1);
    return r == 0 ? rc::Ok : codecFailure(r);
}

namespace {

int16_t markPage(CompressionContext& context) {
    const ImageSlot* s = usedSlot(context.slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    PageOutput& out = context.output;
    if (out.endOfData == 0) {
        return rc::Refused; // the codec wrote no page
    }
    // Kept from before the paper is exchanged, since a shorter layer lowers endOfData and the file
    // may then need cutting.
    const uint32_t codecEnd = out.endOfData;
    if (context.kind == RowKind::Bilevel) {
        // Has to come before the marks and the tail: it walks the codec's own directories, and the
        // tail's place follows from the end of data it leaves.
        const int16_t paper = giveBlankPaper(out, context.shape);
        if (paper != rc::Ok) {
            return paper;
        }
    }
    FirstDirectory dir;
    const tiff::ReadAt read = [&out](uint64_t at, void* buffer, std::size_t count) -> int64_t {
        if (at > UINT32_MAX || at >= out.endOfData) {
            return 0;
        }
        const auto n = static_cast<int32_t>(std::min<uint64_t>(count, out.endOfData - at));
        return PVReadFile(buffer, static_cast<uint32_t>(at), n, &out);
    };
    int16_t r = readFirstDirectory(read, dir);
    if (r != rc::Ok) {
        return rc::Refused;
    }

    const uint32_t tailAt = tailPosition(out.endOfData);
    std::optional<uint32_t> yNumerator;
    if (s->DpiY != s->DpiX) {
        yNumerator = s->DpiY; // the codec wrote the horizontal value for both
    }
    // Here codecBytes carries the new bytes to put in the file, not those to restore; entries of
    // length 0 are unused places.
    for (const ChangedBytes& c : kvscanMarks(dir, tailAt, yNumerator)) {
        if (c.length != 0 && PVWriteFile(c.codecBytes.data(), c.at, c.length, &out) != c.length) {
            return rc::WriteFailed;
        }
    }

    std::vector<uint8_t> extra;
    if (s->IndexData != nullptr && s->IndexDataLength != 0) {
        const uint8_t* p = globalLock(s->IndexData);
        if (p == nullptr) {
            return rc::LockFailed;
        }
        // Takes no more than the memory block holds, even when the recorded length is larger.
        extra.assign(p, p + std::min<std::size_t>(s->IndexDataLength, globalSize(s->IndexData)));
    } else {
        extra = emptyExtraData();
    }
    // Built for its final place in the file; an empty result means that it could not be made.
    std::vector<uint8_t> tail = buildTailPage(tailAt, extra);
    if (tail.empty()) {
        return rc::WriteFailed;
    }
    // The byte that evens the tail's offset is written too, so the file
    // holds no gap.
    const uint32_t start = out.endOfData;
    // An end of data at 5001 puts the tail at 5002 and adds one zero byte; an even end adds none.
    tail.insert(tail.begin(), tailAt - start, uint8_t{0});
    if (PVWriteFile(tail.data(), start, static_cast<int32_t>(tail.size()), &out) !=
        static_cast<int32_t>(tail.size())) {
        return rc::WriteFailed;
    }
    OpenFile* file = out.file.get();
    // A blank paper layer shorter than the codec's left old bytes behind
    // the tail.
    if (file != nullptr && out.endOfData < codecEnd &&
        file->size() > int64_t{start} + static_cast<int64_t>(tail.size())) {
        // If the codec's page ended at 5900, and paper and tail now end at 5556, the last 344
        // bytes are cut off.
        file->truncate(uint64_t{start} + tail.size());
    }
    const int64_t size = file != nullptr ? file->size() : -1;
    // The size of the file itself is stored, limited to 32 bits; the end of data stands in when
    // the size cannot be had.
    usedSlot(context.slot)->FileBytes =
        size < 0 ? out.endOfData : static_cast<uint32_t>(std::min<int64_t>(size, UINT32_MAX));
    return rc::Ok;
}

} // namespace

int16_t FinishPVCompression(CompressionContext& context) {
    if (context.handle == nullptr) {
        clearCompressionContext(context);
        return rc::NoThumbnail;
    }
    const int end = IPV_Compress_EndProcess(context.handle);
    // Cleared at once, so that clearCompressionContext below does not end the run again.
    context.handle = nullptr;
    context.rowBuffer = std::vector<uint8_t>();
    // The codec completes its page while ending, so marks are added only after that has succeeded;
    // otherwise its error is the result.
    int16_t r = end != 0 ? codecFailure(end) : markPage(context);
    clearCompressionContext(context);
    return r;
}

int16_t SavePVPage(OpenFile& file, int slot) {
    CompressionContext& context = compressionContext();
    // Uses the shared context, so a run open for another slot is finished first. The file is held
    // directly, and the caller keeps it open until this function is done.
    int16_t r = StartPVCompression(context, CodecFile::held(file), slot);
    if (r != rc::Ok) {
        return r;
    }
    const uint32_t height = usedSlot(slot)->Height;
    // Counts slot rows, not coded lines, so a page with doubled rows also runs to its full height.
    while (context.rowsTaken < height) {
        r = CompressPVRow(context);
        if (r != rc::Ok) {
            // Ends the run and frees its state; its own result is dropped so that the caller sees
            // why the row failed.
            FinishPVCompression(context);
            return r;
        }
    }
    return FinishPVCompression(context);
}

} // namespace tvx::kvscan::palvera
