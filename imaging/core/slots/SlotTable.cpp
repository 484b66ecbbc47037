/*
 * Keeps a fixed table of image slots and manages the memory behind each one. A slot counts as in
 * use while its first segment handle is non-null, so allocation sets that handle only after its
 * checks have passed, and freeing clears it after the other handles. A new slot gets one block:
 * header, colour table, filler rows, then pixel rows from the bottom of the page up. Display and
 * thumbnail slots record their page as owner and are freed with it. The byte functions check the
 * slot, then go through a segment walker to bounded copies.
 */
#include "imaging/core/slots/SlotTable.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/files/FileTable.h"
#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/host/HostHooks.h"
#include "imaging/core/memory/SharedHandles.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace tvx::kvscan {

namespace {
std::array<ImageSlot, kSlotCount> g_slots{};

constexpr uint32_t kBitmapHeaderBytes = 40;
constexpr uint64_t kBlockStep = 131072;
// 65,536 bytes as the record describes them, or more when the coder needs
// room for a full-width row of alternating pixels.
constexpr uint32_t kChangeListBytes = tvx::g4::kChangeListBytes > 65536
                                          ? static_cast<uint32_t>(tvx::g4::kChangeListBytes)
                                          : 65536;
constexpr uint32_t kMaxSlotCopy = 65536;

// The positive height marks a bottom-up bitmap and counts only the image rows, not the filler.
// Fields left at zero mean no compression and a full colour table.
void writeBitmapHeader(uint8_t* p, uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    std::memset(p, 0, kBitmapHeaderBytes);
    le::put32(p, kBitmapHeaderBytes);
    le::put32(p + 4, width);
    le::put32(p + 8, height);
    p[12] = 1; // planes
    p[14] = static_cast<uint8_t>(bitsPerPixel);
}

void freeHandle(GlobalHandle& h) {
    globalFree(h);
    h = nullptr;
}

// Hands a drawing context kept in the slot to the viewer to dissolve, then
// forgets it.
void releaseDeviceContext(ImageSlot& slot) {
    bool any = slot.DcWindow || slot.DcBitmap || slot.DcOldBitmap || slot.DcWindowDC ||
               slot.DcWindowDCObject || slot.MemoryDC;
    DeviceContextRelease release = deviceContextRelease();
    if (any && release != nullptr) {
        release(slot);
    }
    slot.DcWindow = slot.DcBitmap = slot.DcOldBitmap = nullptr;
    slot.DcWindowDC = slot.DcWindowDCObject = slot.MemoryDC = nullptr;
}
} // namespace

ImageSlot* GetImageSlotTable() {
    return g_slots.data();
}

ImageSlot* slotRecord(int slot) {
    if (slot < 1 || slot >= kSlotCount) {
        return nullptr;
    }
    return &g_slots[static_cast<std::size_t>(slot)];
}

ImageSlot* usedSlot(int slot) {
    ImageSlot* s = slotRecord(slot);
    return (s != nullptr && s->Segments[0] != nullptr) ? s : nullptr;
}

uint8_t* slotPixels(const ImageSlot& s) {
    return globalLock(s.Segments[0]) + s.PixelOffset;
}

// With 13 rows, row 0 lies 12 strides past the first stored row and row 12 lies at it. The row
// must be in 0 to Height - 1; nothing checks it here.
uint8_t* slotRowFromTop(const ImageSlot& s, int row) {
    return slotPixels(s) + static_cast<std::size_t>(s.Height - 1 - row) * s.Stride;
}

// Only handles and numbers change hands; no pixel bytes are copied. The fields that describe a
// block must move together, since a Stride or PixelOffset left behind would address the new block
// with the old layout. Owner and link numbers stay, so freeing the other slot afterwards frees the
// old pixels.
void exchangeSlotPixels(ImageSlot& a, ImageSlot& b) {
    for (int k = 0; k < kSegmentCount; ++k) {
        std::swap(a.Segments[k], b.Segments[k]);
        std::swap(a.SegmentSizes[k], b.SegmentSizes[k]);
    }
    std::swap(a.PixelOffset, b.PixelOffset);
    std::swap(a.Width, b.Width);
    std::swap(a.Height, b.Height);
    std::swap(a.RowsAppended, b.RowsAppended);
    std::swap(a.Stride, b.Stride);
    std::swap(a.PackedRowBytes, b.PackedRowBytes);
    std::swap(a.BitsPerPixel, b.BitsPerPixel);
    std::swap(a.BitsPerSample, b.BitsPerSample);
    std::swap(a.SamplesPerPixel, b.SamplesPerPixel);
    std::swap(a.DpiX, b.DpiX);
    std::swap(a.DpiY, b.DpiY);
    std::swap(a.StoredDpiX, b.StoredDpiX);
    std::swap(a.StoredDpiY, b.StoredDpiY);
}

BitmapLayout bitmapLayout(uint32_t width, uint32_t height, uint32_t bitsPerPixel) {
    BitmapLayout l;
    // Rounds the row up to whole 32-bit words: 100 pixels at 1 bit give 131 / 32 * 4 = 16 bytes.
    // The 64-bit product keeps wide rows from wrapping.
    l.stride = static_cast<uint32_t>((static_cast<uint64_t>(bitsPerPixel) * width + 31) / 32 * 4);
    uint32_t entries = bitsPerPixel == 1 ? 2 : bitsPerPixel == 4 ? 16 : bitsPerPixel == 8 ? 256 : 0;
    l.colourTableBytes = entries * 4;
    // Pads the stored rows to a multiple of 8: height 13 needs 3, and the outer remainder turns 8
    // into 0 for height 16.
    l.fillerRows = (8 - height % 8) % 8;
    l.pixelOffset = kBitmapHeaderBytes + l.colourTableBytes + l.fillerRows * l.stride;
    uint64_t used = kBitmapHeaderBytes + l.colourTableBytes +
                    (static_cast<uint64_t>(height) + l.fillerRows) * l.stride;
    l.usedBytes = used > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(used);
    uint64_t needed = used + 32ull * l.stride + 3;
    // The division plus one leaves at least a byte of slack and takes a whole further step at an
    // exact multiple. For 100 x 13 at 1 bit, 304 used bytes plus 32 rows of 16 and 3 more make
    // 819, so the block is 131072 bytes.
    l.blockBytes = (needed / kBlockStep + 1) * kBlockStep;
    return l;
}

// Arguments, sizes, a free number and the memory are settled before the record is touched, so a
// failed call leaves the table as it was. The result is the slot number or a negative code.
int16_t AllocImageSlot(int width, int height, int bitsPerSample, int samplesPerPixel, int owner,
                       int paletteKind) {
    if (width < 0 || height < 0 || width >= 65535 || height >= 65535) {
        return rc::BadArgument;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);

    int bits = bitsPerSample;
    int samples = samplesPerPixel;
    // Zero samples asks for the depth exactly as given. With samples stated, anything above (1, 1)
    // is promoted to 24 bits, so (8, 1) becomes three 8-bit samples.
    if (samples == 0) {
        if (bits != 1 && bits != 4 && bits != 8) {
            return rc::BadArgument;
        }
        samples = 1;
    } else {
        if (samples > 1 || bits > 1) {
            bits = 8;
            samples = 3;
        }
        if (bits * samples != 1 && bits * samples != 24) {
            return rc::BadArgument;
        }
    }
    int bitsPerPixel = bits * samples;

    BitmapLayout layout = bitmapLayout(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                       static_cast<uint32_t>(bitsPerPixel));
    // The record keeps the stride in 16 bits and sizes in 32 bits; a bitmap
    // beyond them cannot be described, so it is refused rather than wrapped.
    if (layout.stride > 0xFFFF) {
        return rc::BadArgument;
    }
    if (layout.blockBytes > UINT32_MAX) {
        return rc::NoMemory;
    }

    int slot = 0;
    for (int i = 1; i < kSlotCount; ++i) {
        if (g_slots[static_cast<std::size_t>(i)].Segments[0] == nullptr) {
            slot = i;
            break;
        }
    }
    if (slot == 0) {
        return rc::NoFreeSlot;
    }

    GlobalHandle block = globalAlloc(static_cast<std::size_t>(layout.blockBytes));
    if (block == nullptr) {
        return rc::NoMemory;
    }
    uint8_t* p = globalLock(block);
    writeBitmapHeader(p, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                      static_cast<uint32_t>(bitsPerPixel));
    writeColourTable(p + kBitmapHeaderBytes, bitsPerPixel, paletteKind);
    std::memset(p + kBitmapHeaderBytes + layout.colourTableBytes, 0xFF,
                static_cast<std::size_t>(layout.fillerRows) * layout.stride);

    ImageSlot& s = g_slots[static_cast<std::size_t>(slot)];
    // Wipes anything left from an earlier use. Storing the block is what marks the slot as used,
    // so it must follow the wipe.
    s = ImageSlot{};
    s.Segments[0] = block;
    // Holds the used bytes, not the block size, so walkSegments stops before the slack at the end
    // of the block.
    s.SegmentSizes[0] = layout.usedBytes;
    s.OwnerSlot = static_cast<int16_t>(owner);
    s.PixelOffset = layout.pixelOffset;
    s.Width = static_cast<uint16_t>(width);
    s.Height = static_cast<uint16_t>(height);
    s.Stride = static_cast<uint16_t>(layout.stride);
    s.PackedRowBytes = static_cast<uint16_t>((bitsPerPixel * width + 7) / 8);
    s.ZoomedWidth = 1;
    s.ZoomedHeight = 1;
    s.BitsPerPixel = static_cast<uint8_t>(bitsPerPixel);
    s.BitsPerSample = static_cast<uint8_t>(bits);
    s.SamplesPerPixel = static_cast<uint8_t>(samples);
    // The caller's depth is kept beside the promoted one because CreateMinipicSlot chooses by it:
    // (8, 1) is stored as 24 bits but recorded as 1 requested sample.
    s.RequestedBitsPerSample = static_cast<uint8_t>(bitsPerSample);
    s.RequestedSamplesPerPixel = static_cast<uint8_t>(samplesPerPixel == 0 ? 1 : samplesPerPixel);
    s.DpiX = s.DpiY = s.StoredDpiX = s.StoredDpiY = 222;
    s.DisplayDirty = 1;
    s.GeometryChanged = 1;
    return static_cast<int16_t>(slot);
}

int16_t AllocGraySlot(int width, int height, int bits, int owner, int paletteKind) {
    if (bits == 1) {
        return AllocImageSlot(width, height, 1, 1, owner, paletteKind);
    }
    // Zero samples keeps the bitmap at 8 bits; a 1 here would be promoted to 24.
    if (bits == 8) {
        return AllocImageSlot(width, height, 8, 0, owner, paletteKind);
    }
    return rc::BadArgument;
}

// Links go first and the pixel segments last, so the slot still counts as in use while the rest is
// taken down. If a linked slot cannot be freed, the call stops with this slot still in use. The
// nested calls are forced because linked slots carry an owner and would otherwise be refused.
int16_t FreeImageSlot(int slot, bool forced) {
    ImageSlot* s = slotRecord(slot);
    if (s == nullptr || (!forced && s->OwnerSlot != 0) || s->Segments[0] == nullptr) {
        return rc::BadSlot;
    }
    for (int16_t* link : {&s->DisplaySlot, &s->ThumbnailSlot, &s->PixelEditSource}) {
        if (*link != 0) {
            // A link to a slot that is no longer in use is only forgotten.
            if (usedSlot(*link) != nullptr && FreeImageSlot(*link, true) != rc::Ok) {
                return rc::FreeFailed;
            }
            *link = 0;
        }
    }
    freeHandle(s->CurrentChangeList);
    freeHandle(s->ReferenceChangeList);
    s->CurrentChangeListData = nullptr;
    s->ReferenceChangeListData = nullptr;
    freeHandle(s->CodedOutput);
    freeHandle(s->PendingBuffer);
    freeHandle(s->AnnotationBlock);
    freeHandle(s->HeaderText);
    freeHandle(s->TrailerText);
    releaseDeviceContext(*s);
    freeHandle(s->IndexData);
    s->IndexDataLength = 0;
    // Runs before the final reset, which would wipe Type, and while the segments are still
    // allocated.
    if (s->Type == 12) {
        finishLayeredCompressionIfOpen(static_cast<int16_t>(slot));
    }
    if (s->OutputFile != 0 && s->OutputFile != -1) {
        closeOpenFile(s->OutputFile);
    }
    // Pixel rows lent out by lockSlotPixels are no longer readable.
    releaseRanges(slot);
    // Segment 0 goes last because its handle is the in-use mark.
    for (int k = kSegmentCount - 1; k >= 0; --k) {
        freeHandle(s->Segments[k]);
        s->SegmentSizes[k] = 0;
    }
    *s = ImageSlot{};
    return rc::Ok;
}

int16_t CreateDisplaySlot(int slot, void* window) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    ClientSize client = clientSizeOf(window);
    int16_t display =
        isColourSlot(*s) ? AllocImageSlot(client.width, client.height, 8, 3, slot, s->ReductionMode)
                         : AllocGraySlot(client.width, client.height, 8, slot, s->ReductionMode);
    if (display < 0) {
        return display;
    }
    s->DisplaySlot = display;
    ImageSlot& d = g_slots[static_cast<std::size_t>(display)];
    d.ZoomedWidth = s->Width;
    d.ZoomedHeight = s->Height;
    return rc::Ok;
}

int16_t CreateMinipicSlot(int slot) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    int16_t thumb;
    if (s->RequestedSamplesPerPixel != 1) {
        thumb = AllocImageSlot(kThumbnailWidth, kThumbnailHeight, 8, 3, slot, 0);
    } else if (s->RequestedBitsPerSample == 1) {
        thumb = AllocGraySlot(kThumbnailWidth, kThumbnailHeight, 8, slot, 0);
    } else {
        // Reached for example by a slot made with (8, 0), which is recorded as 1 requested sample.
        // AllocImageSlot turns (8, 1) into a 24-bit thumbnail.
        thumb = AllocImageSlot(kThumbnailWidth, kThumbnailHeight, 8, 1, slot, 0);
    }
    if (thumb < 0) {
        return thumb;
    }
    s->ThumbnailSlot = thumb;
    ImageSlot& t = g_slots[static_cast<std::size_t>(thumb)];
    t.ZoomedWidth = kThumbnailWidth;
    t.ZoomedHeight = kThumbnailHeight;
    return rc::Ok;
}

int16_t AllocChangeLists(int slot) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    GlobalMemory current(kChangeListBytes);
    GlobalMemory reference(kChangeListBytes);
    if (!current || !reference) {
        // Frees the whole slot, pixels and links included, so the caller must drop the number
        // after this result.
        FreeImageSlot(slot, true);
        return rc::NoMemory;
    }
    auto* cur = reinterpret_cast<int16_t*>(current.data());
    auto* ref = reinterpret_cast<int16_t*>(reference.data());
    cur[0] = cur[1] = -1;
    auto w = static_cast<int16_t>(s->Width);
    ref[0] = ref[1] = -1;
    // Puts the first changes of the reference row at the right edge, so it reads as an all-white
    // row: width 1728 gives -1, -1, then 1728 four times.
    ref[2] = ref[3] = ref[4] = ref[5] = w;
    freeHandle(s->CurrentChangeList);
    freeHandle(s->ReferenceChangeList);
    // Any old lists are freed first, then release() makes the record the owner of the new ones.
    s->CurrentChangeList = current.release();
    s->CurrentChangeListData = cur;
    s->ReferenceChangeList = reference.release();
    s->ReferenceChangeListData = ref;
    return rc::Ok;
}

int32_t CopyFromSegment(GlobalHandle segment, uint32_t offset, void* buffer, uint32_t count) {
    uint8_t* p = globalLock(segment);
    if (p == nullptr) {
        return rc::SlotReadFailed;
    }
    // Adding in 64 bits keeps an offset near UINT32_MAX from wrapping past the check. The limit is
    // the whole block, slack included.
    if (static_cast<uint64_t>(offset) + count > globalSize(segment)) {
        return rc::SlotWriteFailed;
    }
    std::memcpy(buffer, p + offset, count);
    return static_cast<int32_t>(count);
}

int32_t CopyToSegment(GlobalHandle segment, uint32_t offset, const void* buffer, uint32_t count) {
    uint8_t* p = globalLock(segment);
    if (p == nullptr) {
        return rc::SlotWriteFailed;
    }
    if (static_cast<uint64_t>(offset) + count > globalSize(segment)) {
        return rc::SlotWriteFailed;
    }
    std::memcpy(p + offset, buffer, count);
    return static_cast<int32_t>(count);
}

namespace {
// Walks the segments for one request; `copy` moves one piece.
template <typename Copy>
int32_t walkSegments(const ImageSlot& s, uint32_t offset, uint32_t count, int16_t failure,
                     Copy copy) {
    if (count == 0) {
        return 0;
    }
    count = std::min(count, kMaxSlotCopy);
    uint64_t start = 0;
    uint64_t want = offset;
    uint32_t done = 0;
    // A request may span segments: with sizes 100 and 50, offset 90 and count 20, it copies 10
    // bytes at 90 of the first and 10 at 0 of the second.
    for (int k = 0; k < kSegmentCount && s.Segments[k] != nullptr && done < count; ++k) {
        uint64_t end = start + s.SegmentSizes[k];
        if (want < end) {
            auto inSegment = static_cast<uint32_t>(want - start);
            uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(count - done, end - want));
            if (copy(s.Segments[k], inSegment, done, piece) < 0) {
                return failure;
            }
            done += piece;
            want += piece;
        }
        start = end;
    }
    // Answers the count after the cut to kMaxSlotCopy, even where the range ran past the last
    // segment and fewer bytes moved.
    return static_cast<int32_t>(count);
}
} // namespace

int32_t ReadSlotBytes(int slot, uint32_t offset, void* buffer, uint32_t count) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::SlotReadFailed;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    return walkSegments(*s, offset, count, rc::SlotReadFailed,
                        [&](GlobalHandle seg, uint32_t at, uint32_t done, uint32_t n) {
                            return CopyFromSegment(seg, at, out + done, n);
                        });
}

int32_t WriteSlotBytes(int slot, uint32_t offset, const void* buffer, uint32_t count) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::SlotWriteFailed;
    }
    const auto* in = static_cast<const uint8_t*>(buffer);
    return walkSegments(*s, offset, count, rc::SlotWriteFailed,
                        [&](GlobalHandle seg, uint32_t at, uint32_t done, uint32_t n) {
                            return CopyToSegment(seg, at, in + done, n);
                        });
}

} // namespace tvx::kvscan
