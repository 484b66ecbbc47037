// The region scaler as it was before it counted by words: every cell
// counted row by row with a byte table. Kept here, unchanged in what it
// computes, so that the tests can hold the scaler to the very same pixels
// at every zoom.

#include "imaging/core/display/tests/ReferenceScaler.h"

#include "imaging/core/display/ScaleSlotRegion.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/display/DisplayTables.h"
#include "imaging/core/slots/SlotTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace tvx::kvscan::test {

namespace {

// The fraction is the remainder of pageWidth / zoomedWidth in units of 1 / pageWidth: 1000 columns
// to 112 give step 8 and fraction 928, for 8.928 columns a cell. At the largest step the fraction
// is dropped, so cells cannot grow further on average. `zoomedWidth` must not be 0.
ColumnStepping columnStepping(uint32_t pageWidth, uint32_t zoomedWidth, uint32_t maxStep) {
    ColumnStepping s;
    s.width = pageWidth;
    s.step = std::clamp<uint32_t>(pageWidth / zoomedWidth, 1, maxStep);
    s.fraction = s.step < maxStep ? static_cast<uint32_t>(static_cast<uint64_t>(pageWidth) *
                                                          pageWidth / zoomedWidth % pageWidth)
                                  : 0;
    return s;
}

struct Cell {
    uint32_t start;
    uint32_t width; // 0: outside the page
};

// Black pixels of every byte value, by table: counting is a lookup per
// byte, never a call per pixel (nor a library call on machines whose
// compiler target has no population-count instruction).
constexpr std::array<uint8_t, 256> kBitsOfByte = [] {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        t[static_cast<std::size_t>(v)] =
            static_cast<uint8_t>((v & 1) + ((v >> 1) & 1) + ((v >> 2) & 1) + ((v >> 3) & 1) +
                                 ((v >> 4) & 1) + ((v >> 5) & 1) + ((v >> 6) & 1) + ((v >> 7) & 1));
    }
    return t;
}();

inline uint32_t bitsOf(uint8_t v) {
    return kBitsOfByte[v];
}

// Black pixels among `len` bits of a row from bit `start`.
uint32_t countBits(const uint8_t* row, uint32_t start, uint32_t len) {
    // `len` must be at least 1, because the last bit is found as end - 1. The leftmost pixel is
    // the highest bit of a byte: start 21 and len 2 give byte 2, head mask 0x07 and tail mask
    // 0xFE, which together leave the two bits 0x06.
    uint32_t end = start + len;
    uint32_t first = start >> 3;
    uint32_t last = (end - 1) >> 3;
    auto headMask = static_cast<uint8_t>(0xFF >> (start & 7));
    auto tailMask = static_cast<uint8_t>(0xFF << (7 - ((end - 1) & 7)));
    // Within a single byte both masks must apply at once; taking head and tail apart would count
    // that byte twice.
    if (first == last) {
        return bitsOf(static_cast<uint8_t>(row[first] & headMask & tailMask));
    }
    uint32_t n = bitsOf(static_cast<uint8_t>(row[first] & headMask));
    uint32_t b = first + 1;
    // The bound keeps the 8-byte read in front of the last byte, which still needs its mask.
    // Copying into `word` avoids an unaligned access.
    for (; b + 8 <= last; b += 8) {
        uint64_t word;
        std::memcpy(&word, row + b, 8);
        if (word == 0) {
            continue; // white runs are skipped a word at a time
        }
        for (uint32_t k = 0; k < 8; ++k) {
            n += bitsOf(row[b + k]);
        }
    }
    for (; b < last; ++b) {
        n += bitsOf(row[b]);
    }
    return n + bitsOf(static_cast<uint8_t>(row[last] & tailMask));
}

// The source rows of one target row.
struct RowGroup {
    // Pointers into the slot's own pixels, valid until the next call of the stepper clears them;
    // `inside` tells whether the target row shows any delivered row.
    std::vector<const uint8_t*> rows;
    bool inside = false;
};

// Shares the source rows out among the target rows with a running error, so group sizes differ by
// the rounding but add up to the page height. Each call depends on the one before it, so target
// rows must be taken in order, with none left out.
class RowStepper {
  public:
    RowStepper(const ImageSlot& s, uint32_t zoomedHeight)
        : source_(s), height_(s.Height), zoomed_(zoomedHeight), doubled_(hasDoubledRows(s)),
          next_(s.PaintSourceY), error_(static_cast<uint16_t>(s.PaintErrorY)) {}

    // Takes the source rows of the next target row.
    void next(RowGroup& group) {
        group.rows.clear();
        uint32_t start = next_;
        uint32_t n = 0;
        // Every source row taken pays `zoomed_` towards the page height. For 300 rows shown as
        // 200, the error goes from 0 to 100 after two rows, then back to 0 after one, so groups of
        // 2 and 1 alternate.
        error_ -= height_;
        while (error_ < 0) {
            error_ += zoomed_;
            ++n;
        }
        // Never takes more rows than the page still has, which also keeps `next_` from passing the
        // height.
        n = std::min(n, height_ > next_ ? height_ - next_ : 0);
        // An odd group would split a doubled pair, so 3 rows become 2 and the error is set back as
        // if the third had not been taken. A group of one row is kept, as it would otherwise be
        // empty.
        if (doubled_ && n > 1 && n % 2 == 1) {
            --n; // the last row goes back to the next group
            error_ -= zoomed_;
        }
        next_ += n;
        uint32_t present = source_.RowsAppended;
        group.inside = n > 0 && start < present && !past_;
        // The delivered row count is read afresh on each call. Once a group has started beyond it,
        // later groups stay outside even if more rows have arrived meanwhile, so the rows shown
        // have no gap.
        if (start >= present) {
            past_ = true;
        }
        if (!group.inside) {
            return;
        }
        // A group that is only partly delivered is made from the rows already there. For doubled
        // rows the step of 2 reads one row of each pair.
        uint32_t end = std::min(start + n, present);
        for (uint32_t r = start; r < end; r += doubled_ ? 2 : 1) {
            group.rows.push_back(slotRowFromTop(source_, static_cast<int>(r)));
        }
    }

  private:
    const ImageSlot& source_;
    uint32_t height_;
    int64_t zoomed_;
    bool doubled_;
    uint32_t next_;
    // Signed and 64 bits wide because it drops below zero by up to a page height within a step;
    // the loop in `next` relies on seeing that sign.
    int64_t error_;
    bool past_ = false;
};

std::vector<Cell> columnCells(const ImageSlot& s, uint32_t zoomedWidth, uint32_t maxStep, int x0,
                              int w) {
    // The cells before x0 are stepped through rather than computed, since each width depends on
    // the error left by the previous one. With a starting error of 0 the first cell is one column
    // wider: 2480 columns to 1240 give columns 0-2, then 3-4, and cell 10 begins at 21.
    ColumnStepping stepping = columnStepping(s.Width, zoomedWidth, maxStep);
    int32_t error = s.PaintErrorX;
    uint32_t column = s.PaintSourceX;
    for (int i = 0; i < x0; ++i) {
        column += stepping.nextCell(error);
    }
    std::vector<Cell> cells(static_cast<std::size_t>(w));
    for (Cell& c : cells) {
        uint32_t width = stepping.nextCell(error);
        c.start = column;
        // The last cell is cut at the page edge, and cells that start beyond it get width 0.
        c.width = column < s.Width ? std::min(width, s.Width - column) : 0;
        column += width;
    }
    return cells;
}

// Level 4 exists only under a strong reduction and shows as black, just like 3.
constexpr uint8_t kGrayOfLevel[5] = {255, 170, 85, 0, 0};

// Bilevel page: darkness levels per cell.
void bilevelRow(const RowGroup& g, const std::vector<Cell>& cells, bool mild, uint8_t* levels) {
    const auto n = static_cast<uint32_t>(g.rows.size());
    // The rows of the group OR-ed together: a cell that is white there is
    // white in every row, and most cells of a page are.
    uint32_t endBit = 0;
    // Only bytes up to the last visible column are ORed together, so a narrow region of a wide
    // page stays cheap.
    for (const Cell& c : cells) {
        if (c.width != 0) {
            endBit = std::max(endBit, c.start + c.width);
        }
    }
    const std::size_t spanBytes = (endBit + 7) / 8;
    std::vector<uint8_t> any(spanBytes, 0);
    if (n > 1) {
        for (const uint8_t* row : g.rows) {
            for (std::size_t b = 0; b < spanBytes; ++b) {
                any[b] |= row[b];
            }
        }
    }
    const uint8_t* anyRow = n > 1 ? any.data() : (n == 1 ? g.rows.front() : nullptr);
    for (std::size_t j = 0; j < cells.size(); ++j) {
        const Cell& c = cells[j];
        if (c.width == 0) {
            continue;
        }
        // The test looks at the same columns as the count below; with a wider one, black in an
        // uncounted column would only cost a needless count.
        if (anyRow != nullptr &&
            countBits(anyRow, c.start, mild ? std::min<uint32_t>(c.width, 8) : c.width) == 0) {
            levels[j] = 0;
            continue;
        }
        uint32_t black = 0;
        if (mild) {
            // A cell can be 9 columns wide, 8 plus the carried one, but only its first 8 count,
            // and the pixel total passed to the rule uses the same number.
            uint32_t counted = std::min<uint32_t>(c.width, 8);
            for (const uint8_t* row : g.rows) {
                black += countBits(row, c.start, counted);
            }
            levels[j] = black == 0 ? 0 : levelFor(counted * n, black);
        } else {
            for (const uint8_t* row : g.rows) {
                black += countBits(row, c.start, c.width);
            }
            // The divisor is more than a quarter of the cell, so the quotient stays below 4 and
            // the level within 1 .. 4. For 100 pixels it is 26: 1 black pixel gives level 1, 26
            // give 2, 52 give 3 and 78 or more give 4.
            levels[j] = black == 0 ? 0 : static_cast<uint8_t>(black / (c.width * n / 4 + 1) + 1);
        }
    }
}

// Colour page reduced by the page's reduction mode: area average, the
// average of the last row, or the first pixel of the cell.
void colourRow(const RowGroup& g, const std::vector<Cell>& cells, int mode, uint8_t* out) {
    // The group must hold at least one row, as its last row is read straight away.
    const std::size_t n = g.rows.size();
    const uint8_t* last = g.rows.back();
    for (std::size_t j = 0; j < cells.size(); ++j) {
        const Cell& c = cells[j];
        if (c.width == 0) {
            continue;
        }
        uint8_t* px = out + 3 * j;
        if (mode == 2) {
            std::memcpy(px, last + 3 * c.start, 3);
            continue;
        }
        uint32_t sum[3] = {0, 0, 0};
        // Mode 1 starts at the last row and so averages that row alone; modes other than 1 and 2
        // take the whole cell.
        std::size_t firstRow = mode == 1 ? n - 1 : 0;
        for (std::size_t r = firstRow; r < n; ++r) {
            const uint8_t* p = g.rows[r] + 3 * c.start;
            for (uint32_t k = 0; k < c.width; ++k, p += 3) {
                sum[0] += p[0];
                sum[1] += p[1];
                sum[2] += p[2];
            }
        }
        // Adding half the pixel count rounds to the nearest value: a sum of 600 over 6 pixels
        // gives 603 / 6 = 100.
        uint32_t m = c.width * static_cast<uint32_t>(n - firstRow);
        for (int ch = 0; ch < 3; ++ch) {
            px[ch] = static_cast<uint8_t>((sum[ch] + m / 2) / m);
        }
    }
}

// Pages of 4 or 8 bits are sampled: the first pixel of each cell.
void sampledRow(const ImageSlot& s, const RowGroup& g, const std::vector<Cell>& cells,
                bool colourTarget, uint8_t* out) {
    const uint8_t* palette = globalLock(s.Segments[0]) + 40;
    const uint8_t* row = g.rows.front();
    for (std::size_t j = 0; j < cells.size(); ++j) {
        const Cell& c = cells[j];
        if (c.width == 0) {
            continue;
        }
        // Two 4-bit pixels share a byte with the left one in the high half, so column 5 is the low
        // half of byte 2. A gray target receives the index itself, without going through the
        // palette.
        uint32_t index =
            s.BitsPerPixel == 8 ? row[c.start] : (row[c.start / 2] >> (c.start % 2 ? 0 : 4)) & 0x0F;
        if (colourTarget) {
            std::memcpy(out + 3 * j, palette + 4 * index, 3);
        } else {
            out[j] = static_cast<uint8_t>(index);
        }
    }
}

// The weights add up to 256, so the shift brings y back to 0 .. 255. Full green alone gives 149
// and level 1, full red 76 and level 2, full blue 28 and level 3.
uint8_t levelOfColour(const uint8_t* bgr) {
    uint32_t y = (bgr[0] * 29u + bgr[1] * 150u + bgr[2] * 77u) >> 8;
    return y >= 213 ? 0 : y >= 128 ? 1 : y >= 43 ? 2 : 3;
}

} // namespace

// Builds one target row at a time in `out`, starting from the background, and copies it into the
// target's segment. A failed copy ends the run at once: rows already written stay, and the source
// keeps its dirty mark.
int16_t referenceScaleSlotRegion(int target, int source, int x0, int y0, int w, int h,
                                 int printFlag) {
    ImageSlot* t = usedSlot(target);
    ImageSlot* s = usedSlot(source);
    if (t == nullptr || s == nullptr) {
        return rc::BadSlot;
    }
    const uint32_t W = s->Width;
    const uint32_t H = s->Height;
    const uint32_t ZW = t->ZoomedWidth;
    const uint32_t ZH = t->ZoomedHeight;
    // The zoomed sizes are divisors further on, and a negative corner would put the write position
    // in front of the pixels.
    if (W == 0 || H == 0 || ZW == 0 || ZH == 0 || w <= 0 || h <= 0 || x0 < 0 || y0 < 0) {
        return rc::BadRecord;
    }
    uint8_t* targetBits = globalLock(t->Segments[0]);
    if (targetBits == nullptr) {
        return rc::LockFailed;
    }
    // The region is kept inside the target.
    w = std::min(w, static_cast<int>(t->Width) - x0);
    h = std::min(h, static_cast<int>(t->Height) - y0);
    // A region wholly beyond the target counts as drawn, so the dirty mark is cleared here too.
    if (w <= 0 || h <= 0) {
        s->DisplayDirty = 0;
        return rc::Ok;
    }

    const bool colourTarget = isColourSlot(*t);
    const bool colourSource = isColourSlot(*s);
    const uint32_t bytesPerPixel = colourTarget ? 3 : 1;
    // The two kinds of target run opposite ways: white is 0xFF in colour but level 0 in gray, and
    // black is 0 in colour but level 3 in gray.
    const uint8_t background = printFlag ? (colourTarget ? 0xFF : 0) : (colourTarget ? 0 : 3);
    std::vector<uint8_t> out(static_cast<std::size_t>(w) * bytesPerPixel);
    std::vector<uint8_t> levels(static_cast<std::size_t>(w));

    if (colourSource && W < ZW) {
        // A page narrower than its target is enlarged: pixels and rows repeat.
        for (int i = 0; i < h; ++i) {
            std::fill(out.begin(), out.end(), background);
            uint64_t targetRow = static_cast<uint64_t>(y0) + static_cast<uint64_t>(i);
            // Position is scaled directly, in 64 bits, and the page's paint position plays no
            // part. In a 112-column target of an 80-column page, column 56 shows source column 56
            // * 80 / 112 = 40.
            uint64_t sourceRow = targetRow * H / ZH;
            bool rowInside = targetRow < ZH && sourceRow < s->RowsAppended;
            if (rowInside) {
                const uint8_t* row = slotRowFromTop(*s, static_cast<int>(sourceRow));
                for (int j = 0; j < w; ++j) {
                    uint64_t targetColumn = static_cast<uint64_t>(x0) + static_cast<uint64_t>(j);
                    if (targetColumn >= ZW) {
                        break;
                    }
                    const uint8_t* px = row + 3 * (targetColumn * W / ZW);
                    if (colourTarget) {
                        std::memcpy(&out[3 * static_cast<std::size_t>(j)], px, 3);
                    } else {
                        out[static_cast<std::size_t>(j)] = levelOfColour(px);
                    }
                }
            }
            // Rows are stored bottom up, so target row 0 is the last one in the segment and row y
            // lies Height - 1 - y strides after the first pixel.
            uint32_t at = t->PixelOffset +
                          static_cast<uint32_t>(t->Height - y0 - 1 - i) * t->Stride +
                          static_cast<uint32_t>(x0) * bytesPerPixel;
            if (CopyToSegment(t->Segments[0], at, out.data(), static_cast<uint32_t>(out.size())) <
                0) {
                return rc::SlotWriteFailed;
            }
            if (rowInside) {
                t->DisplayRowsReady = static_cast<uint16_t>(y0 + i + 1);
            }
        }
        s->DisplayDirty = 0;
        return rc::Ok;
    }

    const bool bilevel = s->BitsPerPixel == 1;
    // Both directions must be within 8 to 1; a page that is reduced more strongly in height alone
    // gets the strong rule for its levels.
    const bool mild = bilevel && ZW * 8ull >= W && ZH * 8ull >= H;
    const uint32_t maxStep = mild ? 8 : 128;
    std::vector<Cell> cells = columnCells(*s, ZW, maxStep, x0, w);

    RowStepper rows(*s, ZH);
    RowGroup group;
    // Skipped rows still pass through the stepper, because the size of each group depends on the
    // error before it.
    for (int i = 0; i < y0 && i < static_cast<int>(H); ++i) {
        rows.next(group);
    }
    for (int i = 0; i < h; ++i) {
        rows.next(group);
        std::fill(out.begin(), out.end(), background);
        if (group.inside && !group.rows.empty()) {
            if (bilevel) {
                // Cells outside the page are left untouched by the level count, so old values from
                // the previous row must not remain.
                std::fill(levels.begin(), levels.end(), 0);
                bilevelRow(group, cells, mild, levels.data());
                for (std::size_t j = 0; j < cells.size(); ++j) {
                    if (cells[j].width == 0) {
                        continue;
                    }
                    if (colourTarget) {
                        std::memset(&out[3 * j], kGrayOfLevel[levels[j]], 3);
                    } else {
                        out[j] = levels[j];
                    }
                }
            } else if (colourSource) {
                if (colourTarget) {
                    colourRow(group, cells, s->ReductionMode, out.data());
                } else {
                    // Colours are averaged first and turned into a level afterwards, so a cell of
                    // mixed pixels gets the level of its mean colour.
                    std::vector<uint8_t> bgr(3 * cells.size());
                    colourRow(group, cells, s->ReductionMode, bgr.data());
                    for (std::size_t j = 0; j < cells.size(); ++j) {
                        if (cells[j].width != 0) {
                            out[j] = levelOfColour(&bgr[3 * j]);
                        }
                    }
                }
            } else {
                sampledRow(*s, group, cells, colourTarget, out.data());
            }
        }
        uint32_t at = t->PixelOffset + static_cast<uint32_t>(t->Height - y0 - 1 - i) * t->Stride +
                      static_cast<uint32_t>(x0) * bytesPerPixel;
        if (CopyToSegment(t->Segments[0], at, out.data(), static_cast<uint32_t>(out.size())) < 0) {
            return rc::SlotWriteFailed;
        }
        // Rows beyond the delivered ones do not move the mark, which thus stays one past the last
        // row that shows page content.
        if (group.inside) {
            t->DisplayRowsReady = static_cast<uint16_t>(y0 + i + 1);
        }
    }
    s->DisplayDirty = 0;
    return rc::Ok;
}

} // namespace tvx::kvscan::test
