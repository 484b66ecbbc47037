/*
 * Turns the pixels of image slots at depths of 1, 8 and 24 bits, by a quarter into a second slot
 * or by a half in place. RotateSlotQuarterTurn resolves slot numbers and calls rotateQuarter,
 * which checks sizes and then picks the bit-block or the byte routine. rotateHalf reverses rows
 * and exchanges them from both ends inwards. Rows are reached through slotRowFromTop, so row 0 in
 * the arithmetic is the top one. No state is kept between calls.
 */
#include "imaging/core/view/Rotation.h"

#include "imaging/core/common/BitTables.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/slots/SlotTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tvx::kvscan {

namespace {

// Transposes an 8 x 8 bit block: byte i (most significant first) is row i,
// bit 7 its first column; afterwards byte j holds column j.
uint64_t transpose8(uint64_t x) {
    // Three rounds of swaps: single bits inside 2 x 2 blocks, 2 x 2 blocks inside 4 x 4, then the
    // two off-diagonal 4 x 4 quarters. The xor with t and its shifted copy exchanges both halves
    // of each pair. A lone bit at row 0, column 1 (bit 62) ends at row 1, column 0 (bit 55).
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x = x ^ t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x = x ^ t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    return x ^ t ^ (t << 28);
}

// Bilevel quarter turn by 8 x 8 blocks. Target column x stands for source
// row H - 1 - x (clockwise) or x (counter-clockwise); target row y for
// source column y (clockwise) or W - 1 - y. All-white blocks are skipped:
// the target starts white.
void rotateBilevel(ImageSlot& target, const ImageSlot& source, bool clockwise) {
    const int w = source.Width;
    const int h = source.Height;
    const int byteColumns = (w + 7) / 8;
    const int groups = (h + 7) / 8; // byte columns of the target
    std::vector<const uint8_t*> rows(static_cast<std::size_t>(h));
    for (int r = 0; r < h; ++r) {
        rows[static_cast<std::size_t>(r)] = slotRowFromTop(source, r);
    }
    std::vector<uint8_t*> targetRows(static_cast<std::size_t>(w));
    for (int r = 0; r < w; ++r) {
        targetRows[static_cast<std::size_t>(r)] = slotRowFromTop(target, r);
    }
    for (int bx = 0; bx < groups; ++bx) {
        const uint8_t* src[8];
        for (int k = 0; k < 8; ++k) {
            int x = 8 * bx + k;
            int r = clockwise ? h - 1 - x : x;
            // Positions past the last source row read as zero, which keeps the fill bits of the
            // target's last byte white. With h = 17, group 2 has a row only for x = 16; k = 1 to 7
            // get none.
            src[k] = (x < h) ? rows[static_cast<std::size_t>(r)] : nullptr;
        }
        for (int c = 0; c < byteColumns; ++c) {
            uint64_t block = 0;
            for (int k = 0; k < 8; ++k) {
                block = (block << 8) | (src[k] != nullptr ? src[k][c] : 0u);
            }
            if (block == 0) {
                continue;
            }
            block = transpose8(block);
            for (int j = 0; j < 8; ++j) {
                int column = 8 * c + j;
                // Columns from w on are fill bits of the source row and have no target row. For w
                // = 13 the second block stops after j = 4.
                if (column >= w) {
                    break;
                }
                auto byte = static_cast<uint8_t>(block >> (56 - 8 * j));
                if (byte != 0) {
                    int y = clockwise ? column : w - 1 - column;
                    targetRows[static_cast<std::size_t>(y)][bx] = byte;
                }
            }
        }
    }
}

// Pixels of whole bytes (8 or 24 bits), by tiles so that both slots are
// walked in short runs.
void rotateBytes(ImageSlot& target, const ImageSlot& source, bool clockwise) {
    // Counts bytes here, 1 or 3, while bpp in rotateHalf counts bits.
    const int bpp = source.BitsPerPixel / 8;
    const int w = source.Width;
    const int h = source.Height;
    constexpr int kTile = 32;
    for (int ty = 0; ty < w; ty += kTile) {
        for (int tx = 0; tx < h; tx += kTile) {
            for (int y = ty; y < std::min(ty + kTile, w); ++y) {
                uint8_t* out = slotRowFromTop(target, y);
                // Clockwise, target pixel (0, 0) comes from the first column of the bottom source
                // row; counter-clockwise, from the last column of the top one.
                int sourceColumn = clockwise ? y : w - 1 - y;
                for (int x = tx; x < std::min(tx + kTile, h); ++x) {
                    int sourceRow = clockwise ? h - 1 - x : x;
                    const uint8_t* in = slotRowFromTop(source, sourceRow) + bpp * sourceColumn;
                    std::memcpy(out + bpp * x, in, static_cast<std::size_t>(bpp));
                }
            }
        }
    }
}

// Reverses a bilevel row of `width` pixels in place.
void reverseBits(uint8_t* row, int width, std::vector<uint8_t>& scratch) {
    const int bytes = (width + 7) / 8;
    const uint8_t* reversal = bitReversalTable();
    // The extra zero byte gives the last step of the shift loop a right-hand neighbour to read.
    scratch.assign(static_cast<std::size_t>(bytes) + 1, 0);
    for (int i = 0; i < bytes; ++i) {
        scratch[static_cast<std::size_t>(i)] = reversal[row[bytes - 1 - i]];
    }
    // Reversal brings the fill bits to the front, and this shift pushes them out. Width 13 has 3
    // fill bits in two bytes, so the shift is 3; for width 16 the outer modulo turns 8 into 0.
    const int shift = (8 - width % 8) % 8;
    for (int i = 0; i < bytes; ++i) {
        auto hi = static_cast<unsigned>(scratch[static_cast<std::size_t>(i)]);
        auto lo = static_cast<unsigned>(scratch[static_cast<std::size_t>(i) + 1]);
        row[i] = static_cast<uint8_t>(((hi << 8 | lo) << shift) >> 8);
    }
    if (shift != 0) {
        row[bytes - 1] = static_cast<uint8_t>(row[bytes - 1] & (0xFF << shift));
    }
}

// Exchanges pixels from both ends, byte k with byte k, so the byte order inside a pixel holds.
// With width 3 only pixels 0 and 2 change places.
void reversePixels(uint8_t* row, int width, int bytesPerPixel) {
    for (int a = 0, b = width - 1; a < b; ++a, --b) {
        for (int k = 0; k < bytesPerPixel; ++k) {
            std::swap(row[a * bytesPerPixel + k], row[b * bytesPerPixel + k]);
        }
    }
}

} // namespace

// The two slots must be different, because source pixels are still read while the target is
// written. A bilevel target must already hold zeros, since zero bytes are not written; the byte
// routine writes every pixel.
int16_t rotateQuarter(ImageSlot& target, const ImageSlot& source, bool clockwise) {
    if (target.Width != source.Height || target.Height != source.Width ||
        target.BitsPerPixel != source.BitsPerPixel) {
        return rc::BadArgument;
    }
    switch (source.BitsPerPixel) {
    case 1:
        rotateBilevel(target, source, clockwise);
        return rc::Ok;
    case 8:
    case 24:
        rotateBytes(target, source, clockwise);
        return rc::Ok;
    default:
        return rc::BadArgument;
    }
}

int16_t RotateSlotQuarterTurn(int target, int source) {
    ImageSlot* t = usedSlot(target);
    ImageSlot* s = usedSlot(source);
    if (t == nullptr || s == nullptr) {
        return rc::BadSlot;
    }
    return rotateQuarter(*t, *s, true);
}

int16_t rotateHalf(ImageSlot& slot) {
    const int bpp = slot.BitsPerPixel;
    if (bpp != 1 && bpp != 8 && bpp != 24) {
        return rc::BadArgument;
    }
    const int h = slot.Height;
    std::vector<uint8_t> scratch;
    auto reverse = [&](uint8_t* row) {
        if (bpp == 1) {
            reverseBits(row, slot.Width, scratch);
        } else {
            reversePixels(row, slot.Width, bpp / 8);
        }
    };
    std::vector<uint8_t> swap(slot.Stride);
    // The <= lets an odd height reach its middle row, where a and b are the same and the row is
    // reversed once without an exchange. With h = 5 the pairs are 0-4, 1-3 and 2-2.
    for (int top = 0, bottom = h - 1; top <= bottom; ++top, --bottom) {
        uint8_t* a = slotRowFromTop(slot, top);
        uint8_t* b = slotRowFromTop(slot, bottom);
        reverse(a);
        if (a != b) {
            reverse(b);
            std::memcpy(swap.data(), a, slot.Stride);
            std::memcpy(a, b, slot.Stride);
            std::memcpy(b, swap.data(), slot.Stride);
        }
    }
    return rc::Ok;
}

} // namespace tvx::kvscan
