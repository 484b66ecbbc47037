/*
 * Scales a rectangle of a 1-bit page by integer pixel mapping. scaleBilevelRows maps target
 * columns to source columns once, then builds each requested row from its number in the whole
 * target. ScaleBilevelArea uses it to fill a slot from a given row down, going through a buffer so
 * that the slot changes only on success.
 */
#include "imaging/core/print/ScaleBilevelArea.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/slots/SlotTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tvx::kvscan {

namespace {

inline bool bitAt(const uint8_t* row, uint32_t x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1u;
}

} // namespace

int16_t scaleBilevelRows(const ImageSlot& source, int l, int t, int r, int b, int targetWidth,
                         int targetHeight, int row0, int row1, uint8_t* out, std::size_t stride) {
    if (r <= l || b <= t || targetWidth <= 0 || targetHeight <= 0 || l < 0 || t < 0 ||
        r >= source.Width || b >= source.Height || source.BitsPerPixel != 1) {
        return rc::BadArgument;
    }
    const uint64_t w = static_cast<uint64_t>(r - l + 1);
    const uint64_t h = static_cast<uint64_t>(b - t + 1);
    const auto tw = static_cast<uint64_t>(targetWidth);
    const auto th = static_cast<uint64_t>(targetHeight);
    const bool doubled = hasDoubledRows(source);
    // Source column span of every target column, computed once.
    std::vector<uint32_t> from(static_cast<std::size_t>(tw) + 1);
    for (uint64_t x = 0; x <= tw; ++x) {
        // Shrinking 10 columns to 4 gives offsets 0, 2, 5, 7, 10, so the target pixels cover 2, 3,
        // 2 and 3 columns; the last entry is only an exclusive end. Widening 4 to 10 gives 0, 0,
        // 0, 1, 1, 2, 2, 2, 3, 3, and the clamp keeps the unused entry after them inside the area.
        from[x] = static_cast<uint32_t>(l + (tw < w ? x * w / tw : std::min(x * w / tw, w - 1)));
    }
    for (int y = row0; y < row1; ++y) {
        uint8_t* target = out + static_cast<std::size_t>(y - row0) * stride;
        std::memset(target, 0, (static_cast<std::size_t>(tw) + 7) / 8);
        // A row outside the target stays white, so a strip may reach past it.
        if (y < 0 || static_cast<uint64_t>(y) >= th) {
            continue;
        }
        // 10 source rows on 4 target rows give offsets 0, 2, 5 and 7; the rows between are
        // skipped, not ORed as columns are.
        uint32_t sourceRow = static_cast<uint32_t>(t + static_cast<uint64_t>(y) * h / th);
        if (doubled && ((sourceRow - static_cast<uint32_t>(t)) & 1u) != 0) {
            --sourceRow; // the first copy of a doubled row
        }
        const uint8_t* row = slotRowFromTop(source, static_cast<int>(sourceRow));
        for (uint64_t x = 0; x < tw; ++x) {
            bool black = false;
            if (tw < w) {
                for (uint32_t sx = from[x]; sx < from[x + 1] && !black; ++sx) {
                    black = bitAt(row, sx);
                }
            } else {
                black = bitAt(row, from[x]);
            }
            if (black) {
                target[x >> 3] = static_cast<uint8_t>(target[x >> 3] | (0x80u >> (x & 7)));
            }
        }
    }
    return rc::Ok;
}

int16_t ScaleBilevelArea(int target, int firstTargetRow, int source, int l, int t, int r, int b) {
    ImageSlot* dst = usedSlot(target);
    const ImageSlot* src = usedSlot(source);
    if (dst == nullptr || src == nullptr || dst->BitsPerPixel != 1 || src->BitsPerPixel != 1) {
        return rc::BadSlot;
    }
    if (dst->Width == 0 || firstTargetRow < 0 || firstTargetRow >= dst->Height) {
        return rc::BadArgument;
    }
    const int rows = dst->Height - firstTargetRow;
    // Starts zeroed, so stride bytes beyond the packed pixels are copied as 0. Source and target
    // may be the same slot, since nothing is copied back until all reading is done.
    std::vector<uint8_t> buffer(static_cast<std::size_t>(dst->Stride) * rows);
    const int16_t result =
        scaleBilevelRows(*src, l, t, r, b, dst->Width, rows, 0, rows, buffer.data(), dst->Stride);
    if (result != rc::Ok) {
        return result;
    }
    for (int y = 0; y < rows; ++y) {
        std::memcpy(slotRowFromTop(*dst, firstTargetRow + y), buffer.data() + y * dst->Stride,
                    dst->Stride);
    }
    return rc::Ok;
}

} // namespace tvx::kvscan
