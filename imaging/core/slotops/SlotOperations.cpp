/*
 * Copies, combines, trims, crops and fills image slots by working directly on their pixel rows.
 * Each function takes slot numbers, looks them up with usedSlot() and returns BadSlot when there
 * is no such slot. Most address rows from the top of the page through slotRowFromTop(); combining
 * and trimming work on memory rows, which run from the bottom up. duplicateImage() builds on
 * createImage(), CopyImageRows() and CopySlotAttachments(), in that order. Trimming and cropping
 * also set DisplayDirty and GeometryChanged, so that the viewer learns of the new size.
 */
#include "imaging/core/slotops/SlotOperations.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/pagefile/CreateImage.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace tvx::kvscan {

int16_t CopyImageRows(int target, int source) {
    ImageSlot* s = usedSlot(source);
    ImageSlot* t = usedSlot(target);
    if (s == nullptr || t == nullptr) {
        return rc::BadSlot;
    }
    // Rows that have not arrived in the source are not copied. The target's RowsAppended is left
    // alone, so the caller has to set it, as duplicateImage() does.
    const int rows = std::min<int>(s->RowsAppended, t->Height);
    // The smaller stride keeps the copy inside both rows when the widths differ.
    const std::size_t bytes = std::min(s->Stride, t->Stride);
    for (int r = 0; r < rows; ++r) {
        std::memcpy(slotRowFromTop(*t, r), slotRowFromTop(*s, r), bytes);
    }
    return rc::Ok;
}

int16_t CopySlotAttachments(int target, int source) {
    ImageSlot* s = usedSlot(source);
    ImageSlot* t = usedSlot(target);
    if (s == nullptr || t == nullptr) {
        return rc::BadSlot;
    }
    for (auto member :
         {&ImageSlot::AnnotationBlock, &ImageSlot::HeaderText, &ImageSlot::TrailerText}) {
        // The old block is released and its handle cleared before anything can fail, so a failed
        // allocation leaves null in the target and not a handle to freed memory.
        globalFree(t->*member);
        t->*member = nullptr;
        if (GlobalHandle from = s->*member) {
            // The record holds bare handles that FreeImageSlot() releases, so two slots must never
            // share one. Each slot gets memory of its own.
            GlobalMemory copy(globalSize(from));
            if (!copy) {
                // Blocks copied so far stay with the target and go when it is freed. The plain
                // fields below are still unchanged at this point.
                return rc::NoMemory;
            }
            std::memcpy(copy.data(), globalLock(from), globalSize(from));
            // release() hands the block over to the slot; otherwise the local owner would free it
            // at the end of the scope.
            t->*member = copy.release();
        }
    }
    std::memcpy(t->FileName, s->FileName, kFileNameBytes);
    t->Orientation = s->Orientation;
    t->FileBytes = s->FileBytes;
    t->ImageBytes = s->ImageBytes;
    t->Type = s->Type;
    t->TypeAsCreated = s->TypeAsCreated;
    t->NotePage = s->NotePage;
    t->DuplexPadding = s->DuplexPadding;
    std::memcpy(t->HeaderRect, s->HeaderRect, sizeof t->HeaderRect);
    std::memcpy(t->HeaderRestRect, s->HeaderRestRect, sizeof t->HeaderRestRect);
    return rc::Ok;
}

int16_t CombineImages(int target, int source, int mode) {
    ImageSlot* s = usedSlot(source);
    ImageSlot* t = usedSlot(target);
    if (s == nullptr || t == nullptr) {
        return rc::BadSlot;
    }
    // Equal strides allow whole rows to be combined byte by byte, and a source no higher than the
    // target keeps the row offset below from going negative.
    if (s->Stride != t->Stride || s->Height > t->Height ||
        (mode != 3 && mode != 13 && mode != 15)) {
        return rc::BadArgument;
    }
    // OR on 24-bit samples would mix colours, so mode 15 replaces the pixels there. Mode 3 is an
    // AND at every depth.
    const bool copy = mode == 13 || (mode == 15 && s->SamplesPerPixel == 3);
    const std::size_t stride = s->Stride;
    for (int i = 0; i < s->Height; ++i) {
        // Source memory row i meets target memory row (Ht - Hs + i).
        const uint8_t* in = slotPixels(*s) + static_cast<std::size_t>(i) * stride;
        // With 300 target rows and 100 source rows, source memory row 0 goes to memory row 200,
        // which is page row 99. The last source row meets memory row 299, the top of the page.
        uint8_t* out =
            slotPixels(*t) + static_cast<std::size_t>(t->Height - s->Height + i) * stride;
        if (copy) {
            std::memcpy(out, in, stride);
        } else if (mode == 3) {
            for (std::size_t k = 0; k < stride; ++k) {
                out[k] &= in[k];
            }
        } else {
            for (std::size_t k = 0; k < stride; ++k) {
                out[k] |= in[k];
            }
        }
    }
    return rc::Ok;
}

int16_t TrimToPresentRows(int slot) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    // A complete slot is left as it is, and neither of the viewer's flags is set.
    if (s->RowsAppended >= s->Height) {
        return rc::Ok;
    }
    // A slot keeps at least one row, as every slot does from its creation.
    const int n = std::max<int>(s->RowsAppended, 1);
    const std::size_t stride = s->Stride;
    uint8_t* pixels = slotPixels(*s);
    // The rows that arrived are the top ones and so lie at the end of the bitmap. With 2000 of
    // 3000 rows present, memory rows 1000 to 2999 move to 0 to 1999; the ranges overlap, hence
    // memmove. This must come before Height changes, since the offset needs the old value.
    std::memmove(pixels, pixels + static_cast<std::size_t>(s->Height - n) * stride,
                 static_cast<std::size_t>(n) * stride);
    s->Height = static_cast<uint16_t>(n);
    s->RowsAppended = static_cast<uint16_t>(n);
    s->ImageBytes = static_cast<uint32_t>(n * stride);
    // Byte 8 of the BITMAPINFOHEADER is its height, which has to agree with the record.
    le::put32(globalLock(s->Segments[0]) + 8, static_cast<uint32_t>(n));
    s->DisplayDirty = 1;
    s->GeometryChanged = 1;
    return rc::Ok;
}

int16_t CropToByteBox(int slot, int fromByte, int toByte, int fromRow, int toRow) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    // The right edge is checked against PackedRowBytes and not Stride, so the box cannot reach
    // into the padding of the rows.
    if (s->BitsPerPixel != 1 || fromByte < 0 || toByte > s->PackedRowBytes || fromByte >= toByte ||
        fromRow < 0 || toRow > s->Height || fromRow >= toRow) {
        return rc::BadArgument;
    }
    // Cutting at byte borders needs no bit shifting: bytes 2 to 5 keep pixels 16 to 39, a page 24
    // pixels wide.
    const int16_t cut = AllocImageSlot(8 * (toByte - fromByte), toRow - fromRow, 1, 1, 0, 0);
    if (cut < 0) {
        return cut;
    }
    s = usedSlot(slot);
    ImageSlot& t = *usedSlot(cut);
    const auto bytes = static_cast<std::size_t>(toByte - fromByte);
    for (int y = fromRow; y < toRow; ++y) {
        std::memcpy(slotRowFromTop(t, y - fromRow), slotRowFromTop(*s, y) + fromByte, bytes);
    }
    t.RowsAppended = t.Height;
    t.DpiX = s->DpiX;
    t.DpiY = s->DpiY;
    t.StoredDpiX = s->StoredDpiX;
    t.StoredDpiY = s->StoredDpiY;
    // The page keeps its slot number: it takes over the cut pixels, and the temporary slot is
    // freed with the old ones. The sizes used after this are the new ones.
    exchangeSlotPixels(*s, t);
    FreeImageSlot(cut, true);
    s->ImageBytes = static_cast<uint32_t>(s->Height) * s->Stride;
    s->DisplayDirty = 1;
    s->GeometryChanged = 1;
    return rc::Ok;
}

int16_t bilevelCopy(int slot) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    if (!isColourSlot(*s)) {
        return rc::BadArgument;
    }
    int16_t copy = AllocImageSlot(s->Width, s->Height, 1, 1, 0, 0);
    if (copy < 0) {
        return copy;
    }
    s = usedSlot(slot);
    ImageSlot& t = *usedSlot(copy);
    for (int y = 0; y < s->Height; ++y) {
        const uint8_t* in = slotRowFromTop(*s, y);
        uint8_t* out = slotRowFromTop(t, y);
        for (int x = 0; x < s->Width; ++x, in += 3) {
            // 384 is 3 * 128, so the plain average decides, without weights for brightness: full
            // green alone sums to 255 and becomes black.
            if (static_cast<unsigned>(in[0]) + in[1] + in[2] < 384) {
                // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1. Bits are only
                // ever set, so the new slot has to start out white.
                out[x / 8] = static_cast<uint8_t>(out[x / 8] | (0x80 >> (x % 8)));
            }
        }
    }
    t.Orientation = s->Orientation;
    t.RowsAppended = t.Height;
    return copy;
}

int16_t duplicateImage(int slot) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    // createImage() takes the rows of the page and doubles them itself for such resolutions. A
    // slot of 2200 rows at 200 x 100 dpi must therefore ask for 1100.
    const int height = hasDoubledRows(*s) ? s->Height / 2 : s->Height;
    // Samples 0 keeps an 8-bit or 4-bit slot at its own depth.
    const int samples = s->BitsPerPixel == 8 || s->BitsPerPixel == 4 ? 0 : s->SamplesPerPixel;
    int16_t copy = createImage(nullptr, s->Width, height, s->DpiX, s->DpiY, nullptr, 0,
                               s->BitsPerSample, samples);
    if (copy <= 0) {
        return copy;
    }
    CopyImageRows(copy, slot);
    int16_t r = CopySlotAttachments(copy, slot);
    if (r != rc::Ok) {
        // Frees the unfinished copy together with the attachments it already received.
        FreeImageSlot(copy, false);
        return r;
    }
    // A page that is still arriving stays marked as partly filled in the copy.
    usedSlot(copy)->RowsAppended = usedSlot(slot)->RowsAppended;
    return copy;
}

int16_t fillTestPattern(int slot, int pattern, int density) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    const bool colour = isColourSlot(*s);
    // Pattern numbers outside 1 to 4 pass this check. They skip the loop, leave the pixels alone
    // and still return Ok with DisplayDirty set.
    if ((pattern == 1 && !colour) || (pattern >= 2 && pattern <= 4 && s->BitsPerPixel != 1)) {
        return rc::DepthMismatch;
    }
    const int w = s->Width;
    for (int r = 0; pattern >= 1 && pattern <= 4 && r < s->Height; ++r) {
        uint8_t* row = slotRowFromTop(*s, r);
        // The whole stride is set first, so the padding gets a defined value and, in pattern 1,
        // the pixels to the right of the last band stay white.
        std::memset(row, pattern == 1 ? 0xFF : 0x00, s->Stride);
        if (pattern == 1) {
            // A width of 19 gives eight bands of 2 pixels and leaves 3 over. Below 8 pixels the
            // band is 0 and the loop does not run, so x / band never divides by zero.
            const int band = w / 8;
            for (int x = 0; x < band * 8; ++x) {
                uint8_t* px = row + 3 * x;
                const int b = x / band;
                const int v = r % 256;
                switch (b) {
                case 0:
                case 7:
                    std::memset(px, r % 512 < 256 ? 0 : 255, 3);
                    break;
                case 1:
                case 6:
                    std::memset(px, r % 32 < 16 ? 0 : 255, 3);
                    break;
                case 2:
                    // Samples are stored blue, green, red, so the bands 2, 3 and 4 are ramps of
                    // these colours, starting again every 256 rows.
                    px[0] = static_cast<uint8_t>(v), px[1] = 0, px[2] = 0;
                    break;
                case 3:
                    px[0] = 0, px[1] = static_cast<uint8_t>(v), px[2] = 0;
                    break;
                case 4:
                    px[0] = 0, px[1] = 0, px[2] = static_cast<uint8_t>(v);
                    break;
                default:
                    std::memset(px, v, 3);
                    break;
                }
            }
            continue;
        }
        uint8_t value = 0;
        const bool even = r % 2 == 0;
        if (pattern == 2) {
            switch (density) {
            case 1:
                // The density is the share of 1 bits: one in 8 on every eighth row is 1/64, about
                // 1.6 percent. Every fourth row gives 3.1 and every second 6.25 percent.
                value = r % 8 == 0 ? 0x01 : 0x00;
                break;
            case 3:
                value = r % 4 == 0 ? 0x01 : 0x00;
                break;
            case 6:
                value = even ? 0x01 : 0x00;
                break;
            case 12:
                value = even ? 0x01 : 0x10;
                // From here on every row carries dots. The two values differ by a shift of four
                // pixels, so that the dots of neighbouring rows are staggered.
                break;
            case 25:
                value = even ? 0x05 : 0x50;
                break;
            case 50:
                value = even ? 0xAA : 0x55;
                break;
            case 75:
                value = even ? 0xFA : 0xAF;
                break;
            case 100:
                value = 0xFF;
                break;
            default:
                value = 0x00;
                break;
            }
        } else if (pattern == 3) {
            // Every eighth row is a line of seven black pixels and one white.
            value = r % 8 == 0 ? 0x7F : 0x00;
        } else {
            // The last pixel of each byte forms a vertical line, interrupted on every eighth row.
            value = r % 8 == 0 ? 0x00 : 0x01;
        }
        std::memset(row, value, s->PackedRowBytes);
    }
    s->DisplayDirty = 1;
    return rc::Ok;
}

} // namespace tvx::kvscan
