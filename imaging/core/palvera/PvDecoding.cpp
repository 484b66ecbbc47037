/*
 * Turns one layered page into a filled image slot. DecodePVPage drives a single codec process: it
 * registers callbacks, selects the page, reads its properties and layers, derives the slot format
 * from them, creates the slot and then starts the composition. The codec pulls page bytes through
 * PVReadPage and pushes finished lines into PVOutputRows, which converts them to the slot's
 * format. Both callbacks work on records on DecodePVPage's stack, and the output record is
 * completed only once the slot exists. The page information is shared state, refilled on the way
 * for KVPVInfo to hand out.
 */
#include "imaging/core/palvera/PvDecoding.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/pagefile/CreateImage.h"
#include "imaging/core/palvera/PvBlankPaper.h"
#include "imaging/core/palvera/PvRecords.h"
#include "imaging/core/slots/SlotTable.h"

#include "codec/include/pvcodec.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tvx::kvscan::palvera {

namespace {

constexpr int kStatusOffset = 490;
// The largest pages a slot takes, as for every other page the library loads.
constexpr int32_t kMaxBilevelWidth = 32767;
// Holds for width and height of grey and colour pages alike.
constexpr int32_t kMaxColourSide = 10100;

// The offset makes a codec failure recognisable as a negative code: status 3 becomes -493.
int16_t statusFailure(int status) {
    return static_cast<int16_t>(-kStatusOffset - status);
}

// The codec takes functions and user records through the same pointer parameter, so each callback
// is cast whatever its signature.
void* asValue(auto function) {
    return reinterpret_cast<void*>(function);
}

// Owns one codec process and ends it on every way out of DecodePVPage. Copying is barred because
// two owners would end the same process twice. A start that failed shows as a null get().
class DecodeHandle {
  public:
    DecodeHandle() { IPV_Decompress_StartProcess(&h_, &PVAllocate, nullptr); }
    ~DecodeHandle() {
        if (h_ != nullptr) {
            IPV_Decompress_EndProcess(h_);
        }
    }
    DecodeHandle(const DecodeHandle&) = delete;
    DecodeHandle& operator=(const DecodeHandle&) = delete;
    IPV_DecompressProcess* get() const { return h_; }

  private:
    IPV_DecompressProcess* h_ = nullptr;
};

// A property whose status must be 0; the status when it is not.
int readProp(IPV_DecompressProcess* h, int id, int32_t& value) {
    // Starts as an error, so a call that never writes the status is not taken for a success.
    int status = IPV_Status_Error;
    value = 0;
    IPV_Decompress_GetProp(h, id, &value, &status);
    return status;
}

// For the byte counts of the page information: a property the codec does not deliver becomes 0
// instead of stopping the decoding.
int32_t readPropUnchecked(IPV_DecompressProcess* h, int id) {
    int status = IPV_Status_Error;
    int32_t value = 0;
    IPV_Decompress_GetProp(h, id, &value, &status);
    return status == IPV_Status_Done ? value : 0;
}

int32_t presence(int32_t layers, int flag) {
    return (layers & flag) != 0 ? -1 : 0;
}

// Packs one bilevel slot row (1 black) from a delivered line.
void packBilevel(const uint8_t* line, const OutputTarget& t, uint8_t* out) {
    const int rowBytes = (t.width + 7) / 8;
    if (t.colourType == IPV_Colour_Bitonal) {
        // The codec sets a bit for white; the slot holds 1 for black.
        for (int i = 0; i < rowBytes; ++i) {
            out[i] = static_cast<uint8_t>(~line[i]);
        }
        // Inverting also flips the unused bits of the last byte, which would show as black. With
        // width 10 the mask is 0xC0, which keeps the two leftmost bits.
        if (t.width % 8 != 0) {
            out[rowBytes - 1] &= static_cast<uint8_t>(0xFF << (8 - t.width % 8));
        }
        return;
    }
    // Reached when a grey or colour page goes into a bilevel slot. Just the value 0 counts as
    // black, and for three-byte pixels the first byte decides.
    const int step = t.colourType == IPV_Colour_Grey ? 1 : 3;
    std::memset(out, 0, static_cast<std::size_t>(rowBytes));
    for (int x = 0; x < t.width; ++x) {
        if (line[x * step] == 0) {
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            out[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
}

} // namespace

// The count is in bytes, not lines: 6000 bytes at a stride of 2000 are three lines. The position
// is kept in nextRow between calls, so a page may arrive in several pieces. The result is 0 in
// every case, also when nothing is stored.
int PVOutputRows(const void* lines, int32_t count, void* user) {
    auto* t = static_cast<OutputTarget*>(user);
    if (t == nullptr || lines == nullptr || count <= 0 || t->lineStride <= 0) {
        return 0;
    }
    const ImageSlot* sp = usedSlot(t->slot);
    if (sp == nullptr) {
        return 0;
    }
    const ImageSlot& s = *sp;
    const bool doubled = hasDoubledRows(s);
    const auto* line = static_cast<const uint8_t*>(lines);
    // The height counts slot rows, doubled ones included; lines beyond it are dropped.
    for (int32_t n = count / t->lineStride; n > 0 && t->nextRow < s.Height;
         --n, line += t->lineStride) {
        uint8_t* out = slotRowFromTop(s, t->nextRow);
        switch (t->format) {
        case SlotFormat::Colour:
            std::memcpy(out, line, 3u * static_cast<std::size_t>(t->width));
            break;
        case SlotFormat::Grey:
            for (int x = 0; x < t->width; ++x) {
                // A grey slot row holds three equal bytes per pixel, three times the length of the
                // delivered line.
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = line[x];
            }
            break;
        case SlotFormat::Bilevel:
            packBilevel(line, *t, out);
            break;
        }
        ++t->nextRow;
        // One line fills two slot rows. The height is tested again because an odd height leaves no
        // partner for the last line: with 5 rows, the third line fills row 4 alone.
        if (doubled && t->nextRow < s.Height) {
            std::memcpy(slotRowFromTop(s, t->nextRow), out, s.PackedRowBytes);
            ++t->nextRow;
        }
    }
    return 0;
}

// A negative result leaves no slot behind, though the page information may already describe the
// refused page.
int16_t DecodePVPage(const DecodeRequest& request) {
    PageInput input;
    input.page = request.page;
    input.pageStart = request.pageStart;
    input.dataSize = request.dataSize;
    input.restoration = request.restoration;
    OutputTarget target;

    // Declared after both callback records, so the process ends before the records it points to go
    // away.
    DecodeHandle handle;
    IPV_DecompressProcess* h = handle.get();
    if (h == nullptr) {
        return statusFailure(IPV_Status_Error);
    }
    IPV_Decompress_SetCallback(h, IPV_Callback_Realloc, asValue(&PVReallocate));
    IPV_Decompress_SetCallback(h, IPV_Callback_Free, asValue(&PVFree));
    IPV_Decompress_SetCallback(h, IPV_Callback_Read, asValue(&PVReadPage));
    IPV_Decompress_SetCallback(h, IPV_Callback_ReadUser, &input);
    IPV_Decompress_SetCallback(h, IPV_Callback_Output, asValue(&PVOutputRows));
    IPV_Decompress_SetCallback(h, IPV_Callback_OutputUser, &target);

    int status = IPV_Status_Error;
    IPV_Decompress_SetPage(h, 0, &status);
    if (status != IPV_Status_Done) {
        return statusFailure(status);
    }

    const PVDecompressionParams& settings = decompressionSettings();
    // Either the setting or the request is enough to switch to the thumbnail.
    const bool thumbnail = settings.thumbnail != 0 || request.thumbnailRequest;
    int32_t width = 0;
    int32_t height = 0;
    int32_t colourType = 0;
    int32_t bits = 0;
    for (auto [id, value] :
         {std::pair{thumbnail ? IPV_Prop_ThumbnailWidth : IPV_Prop_Width, &width},
          std::pair{thumbnail ? IPV_Prop_ThumbnailHeight : IPV_Prop_Lines, &height},
          std::pair{IPV_Prop_ColourType, &colourType}, std::pair{IPV_Prop_BitsPerSample, &bits}}) {
        status = readProp(h, id, *value);
        if (status != IPV_Status_Done) {
            return statusFailure(status);
        }
    }
    // Filled before the checks below, so a page refused by them is still described.
    PVInfo& info = lastPageInfo();
    info.colourType = static_cast<uint32_t>(colourType);
    info.bitsPerSample = static_cast<uint32_t>(bits);
    info.headerBytes = static_cast<uint32_t>(readPropUnchecked(h, IPV_Prop_HeaderBytes));

    int32_t layers = 0;
    IPV_Decompress_GetLayers(h, &layers);
    info.maskPresent = presence(layers, IPV_Layer_Mask);
    info.maskBytes = static_cast<uint32_t>(readPropUnchecked(h, IPV_Prop_MaskBytes));
    info.backgroundPresent = presence(layers, IPV_Layer_Background);
    info.backgroundBytes = static_cast<uint32_t>(readPropUnchecked(h, IPV_Prop_BackgroundBytes));
    info.foregroundPresent = presence(layers, IPV_Layer_Foreground);
    info.foregroundBytes = static_cast<uint32_t>(readPropUnchecked(h, IPV_Prop_ForegroundBytes));
    info.thumbnailPresent = presence(layers, IPV_Layer_Thumbnail);
    info.thumbnailBytes = static_cast<uint32_t>(readPropUnchecked(h, IPV_Prop_ThumbnailBytes));
    info.reserved = 0;

    if (thumbnail && (layers & IPV_Layer_Thumbnail) == 0) {
        return statusFailure(IPV_Status_Error); // the page has no thumbnail
    }
    if (width <= 0 || height <= 0 || colourType < IPV_Colour_Bitonal ||
        colourType > IPV_Colour_BGR) {
        return statusFailure(IPV_Status_Error);
    }

    // The slot's format (a thumbnail keeps the page's own depth).
    const bool noColourLayers = settings.foreground == 0 && settings.background == 0;
    const bool hasForeground = (layers & IPV_Layer_Foreground) != 0;
    SlotFormat format = SlotFormat::Colour;
    // The stride follows the lines the codec delivers, not the slot's format: 1000 pixels take
    // 3000 bytes in colour, 1000 in grey and 125 in bitonal. A grey page put into a bilevel slot
    // keeps the grey stride, and packBilevel reduces it.
    int32_t stride = 3 * width;
    if (colourType == IPV_Colour_Bitonal) {
        format = SlotFormat::Bilevel;
        stride = (width + 7) / 8;
    } else if (colourType == IPV_Colour_Grey) {
        stride = width;
        // A grey page counts as bilevel when it has no foreground and its background is exactly as
        // long as blank paper.
        const bool bilevelPage = !hasForeground && (layers & IPV_Layer_Background) != 0 &&
                                 info.backgroundBytes == kBlankPaperBytes;
        format =
            !thumbnail && (bilevelPage || noColourLayers) ? SlotFormat::Bilevel : SlotFormat::Grey;
    } else if (!thumbnail && noColourLayers) {
        format = SlotFormat::Bilevel;
    }
    // A page 12000 pixels wide passes as bilevel but is refused in grey or colour.
    if (format == SlotFormat::Bilevel ? width > kMaxBilevelWidth
                                      : (width > kMaxColourSide || height > kMaxColourSide)) {
        return rc::PageTooLarge;
    }

    const int bitsPerSample = format == SlotFormat::Bilevel ? 1 : 8;
    const int samples = format == SlotFormat::Colour ? 3 : 1;
    const int16_t slot = createImage(request.window, width, height, request.xdpi, request.ydpi, "",
                                     0, bitsPerSample, samples);
    if (slot < 0) {
        return slot;
    }
    // From here on the slot must be freed on every error, so failures return through this helper.
    auto fail = [slot](int16_t code) {
        FreeImageSlot(slot, true);
        return code;
    };
    // The codec already holds the target's address, so filling it here is enough. It must be
    // complete before composing starts: with the initial stride of 0, PVOutputRows ignores every
    // line.
    target.slot = slot;
    target.format = format;
    target.colourType = colourType;
    target.lineStride = stride;
    target.width = width;

    // The stride first: the buffer size is refused while below it.
    for (int id : {IPV_Prop_LineStride, IPV_Prop_BufferSize}) {
        // Reset on each pass, or the first property's success could stand in for the second's.
        status = IPV_Status_Error;
        IPV_Decompress_SetProp(h, id, stride, &status);
        if (status != IPV_Status_Done) {
            return fail(statusFailure(status));
        }
    }

    status = IPV_Status_Error;
    int r = 0;
    if (!thumbnail) {
        // A bilevel page's background is blank paper: composing it would
        // only cost time.
        const bool background = settings.background != 0 && format != SlotFormat::Bilevel;
        IPV_Rect whole{0, 0, 0, 0};
        int32_t merged = 0;
        r = IPV_Decompress_Merge(h, settings.bitonal != 0, settings.foreground != 0, background, 1,
                                 1, &whole, &status, &merged);
    } else {
        r = IPV_Decompress_Thumbnail(h, &status);
    }
    // A composition that failed would leave a blank page behind that looks
    // like the document: it is reported, not shown.
    if (r != 0 || status != IPV_Status_Done) {
        // A nonzero result with a good status is reported as a general error, since the status
        // alone would tell the caller nothing of the failure.
        return fail(statusFailure(status == IPV_Status_Done ? IPV_Status_Error : status));
    }
    return slot;
}

} // namespace tvx::kvscan::palvera
