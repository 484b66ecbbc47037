#include "imaging/core/display/BilevelReducer.h"

#include "imaging/core/display/DisplayTables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace tvx::kvscan {

namespace {

// Black pixels of every byte value, by table: counting is a lookup per
// byte, never a call per pixel (nor a library call on machines whose
// compiler target has no population-count instruction).
constexpr std::array<uint8_t, 256> kBitsOfByte = [] {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int n = 0;
        for (int b = 0; b < 8; ++b) {
            n += (v >> b) & 1;
        }
        t[static_cast<std::size_t>(v)] = static_cast<uint8_t>(n);
    }
    return t;
}();

// A byte of pixels spread over eight bytes, the leftmost pixel first in
// memory: `value` for a black pixel, 0 for a white one.
constexpr std::array<uint64_t, 256> spreadBits(uint8_t value) {
    std::array<uint64_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        uint8_t bytes[8] = {};
        for (int q = 0; q < 8; ++q) {
            bytes[q] = ((v >> (7 - q)) & 1) ? value : 0;
        }
        uint64_t word = 0;
        for (int q = 7; q >= 0; --q) {
            word = (word << 8) | bytes[q];
        }
        t[static_cast<std::size_t>(v)] =
            std::endian::native == std::endian::little ? word : __builtin_bswap64(word);
    }
    return t;
}
constexpr std::array<uint64_t, 256> kSpreadOnes = spreadBits(1);
// A lone black pixel in a cell of one pixel is level 3.
constexpr std::array<uint64_t, 256> kSpreadBlack = spreadBits(3);

// Column counts stay below 256 per byte lane and the eight lanes of a cell
// add up below 256 while the group has at most this many rows.
constexpr std::size_t kMaxCountedRows = 31;

// The gray level of a cell of `pixels` pixels (1 .. 255) of which `black`
// are black: the gray-level rule by table.
struct LevelTable {
    std::array<std::array<uint8_t, 256>, 256> level{};
    LevelTable() {
        for (uint32_t p = 1; p < 256; ++p) {
            for (uint32_t c = 0; c <= p; ++c) {
                level[p][c] = levelFor(p, c);
            }
        }
    }
};
const LevelTable& levelTable() {
    static const LevelTable t;
    return t;
}

inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The sum of the eight byte lanes of a word whose lanes add up below 256.
inline uint32_t sumOfLanes(uint64_t v) {
    return static_cast<uint32_t>((v * 0x0101010101010101ull) >> 56);
}

// The low `bytes` byte lanes of a word, in memory order.
inline uint64_t laneMask(uint32_t bytes) {
    const uint64_t low = bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1;
    return std::endian::native == std::endian::little ? low : __builtin_bswap64(low);
}

// Black pixels among `len` bits of a row from bit `start`.
uint32_t countBits(const uint8_t* row, uint32_t start, uint32_t len) {
    const uint32_t end = start + len;
    const uint32_t first = start >> 3;
    const uint32_t last = (end - 1) >> 3;
    const auto headMask = static_cast<uint8_t>(0xFF >> (start & 7));
    const auto tailMask = static_cast<uint8_t>(0xFF << (7 - ((end - 1) & 7)));
    if (first == last) {
        return kBitsOfByte[row[first] & headMask & tailMask];
    }
    uint32_t n = kBitsOfByte[row[first] & headMask];
    uint32_t b = first + 1;
    for (; b + 8 <= last; b += 8) {
        if (load64(row + b) == 0) {
            continue; // white runs are skipped a word at a time
        }
        for (uint32_t k = 0; k < 8; ++k) {
            n += kBitsOfByte[row[b + k]];
        }
    }
    for (; b < last; ++b) {
        n += kBitsOfByte[row[b]];
    }
    return n + kBitsOfByte[row[last] & tailMask];
}

} // namespace

BilevelReducer::BilevelReducer(std::span<const ScalerCell> cells, bool mild)
    : cells_(cells), mild_(mild) {
    while (inside_ < cells.size() && cells[inside_].width != 0) {
        ++inside_;
    }
    if (inside_ == 0) {
        return;
    }
    const ScalerCell& last = cells[inside_ - 1];
    base_ = cells[0].start & ~7u;
    byteBegin_ = base_ / 8;
    byteEnd_ = (last.start + last.width + 7) / 8;
    const uint32_t columns = (byteEnd_ - byteBegin_) * 8;

    // The first cell of a row is often one column wider than the rest, so
    // the shapes are told by the cells after it.
    // The last cell inside the page may be cut short by the page's edge.
    bool unit = mild && inside_ > 1;
    bool wholeBytes = mild && inside_ > 2;
    for (uint32_t j = 1; j < inside_; ++j) {
        unit = unit && cells[j].width == 1;
        wholeBytes = wholeBytes && (cells[j].width == 8 || j == inside_ - 1);
    }
    shape_ = wholeBytes ? Shape::WholeBytes : unit ? Shape::UnitCells : Shape::Generic;

    windows_.resize(inside_);
    for (uint32_t k = 0; k < inside_; ++k) {
        const uint32_t counted = std::min<uint32_t>(cells[k].width, 8);
        windows_[k] = {cells[k].start - base_, counted, laneMask(counted)};
    }
    const uint32_t words = (columns + 63) / 64;
    counts_.assign(static_cast<std::size_t>(words) * 64 + 8, 0);
    wordHasBlack_.assign(words, 0);
    anyRow_.assign(words + 1, 0);
    firstCellOfWord_.assign(words, inside_);
    uint32_t j = 0;
    for (uint32_t w = 0; w < words; ++w) {
        const uint32_t from = base_ + 64 * w;
        while (j < inside_ && cells[j].start + cells[j].width <= from) {
            ++j;
        }
        firstCellOfWord_[w] = j;
    }
}

void BilevelReducer::reduce(std::span<const uint8_t* const> rows, uint8_t* levels) {
    if (inside_ == 0 || rows.empty()) {
        return;
    }
    if (rows.size() > kMaxCountedRows || !mild_) {
        reduceCellByCell(rows, levels);
    } else if (shape_ == Shape::UnitCells && rows.size() == 1) {
        reduceUnitRow(rows[0], levels);
    } else if (shape_ == Shape::WholeBytes) {
        reduceWholeBytes(rows, levels);
    } else {
        reduceByColumnCounts(rows, levels);
    }
}

uint32_t BilevelReducer::countCell(std::span<const uint8_t* const> rows, uint32_t start,
                                   uint32_t len) const {
    uint32_t black = 0;
    for (const uint8_t* row : rows) {
        black += countBits(row, start, len);
    }
    return black;
}

// One source row, one source pixel per cell (but the first, which may be
// wider): eight pixels become eight levels in one store.
void BilevelReducer::reduceUnitRow(const uint8_t* row, uint8_t* levels) const {
    const auto& table = levelTable().level;
    const std::span<const uint8_t* const> one(&row, 1);
    const uint32_t counted0 = std::min<uint32_t>(cells_[0].width, 8);
    if (const uint32_t black = countCell(one, cells_[0].start, counted0); black != 0) {
        levels[0] = table[counted0][black];
    }
    uint32_t j = 1;
    for (; j + 8 <= inside_; j += 8) {
        const uint32_t column = cells_[j].start;
        const uint32_t b = column >> 3;
        const uint32_t shift = column & 7;
        // The eight pixels lie inside the page, so the second byte is
        // read only when they reach into it.
        const auto bits = static_cast<uint8_t>(
            shift == 0 ? row[b] : (row[b] << shift) | (row[b + 1] >> (8 - shift)));
        if (bits != 0) {
            std::memcpy(levels + j, &kSpreadBlack[bits], 8);
        }
    }
    for (; j < inside_; ++j) {
        const uint32_t column = cells_[j].start;
        if ((row[column >> 3] >> (7 - (column & 7))) & 1) {
            levels[j] = 3;
        }
    }
}

// Cells of eight pixels (but the first, which may be wider, and the last,
// which the page's edge may cut): one byte of
// pixels a row and cell, taken across a byte boundary where the cells do
// not start on one, and eight cells passed over at once where all their
// rows are white.
void BilevelReducer::reduceWholeBytes(std::span<const uint8_t* const> rows, uint8_t* levels) const {
    const auto n = static_cast<uint32_t>(rows.size());
    const auto& table = levelTable().level;
    const uint32_t counted0 = std::min<uint32_t>(cells_[0].width, 8);
    if (const uint32_t black = countCell(rows, cells_[0].start, counted0); black != 0) {
        levels[0] = table[counted0 * n][black];
    }
    const auto& level = table[8 * n];
    const uint32_t b1 = cells_[1].start >> 3;
    const uint32_t shift = cells_[1].start & 7;
    // Byte k of the cells' pixels in a row: cell 1 + k. Every cell lies
    // inside the page, so the byte after it is read only when the cell
    // reaches into it.
    auto cellByte = [b1, shift](const uint8_t* row, uint32_t k) {
        const uint8_t* p = row + b1 + k;
        return static_cast<uint8_t>(shift == 0 ? p[0] : (p[0] << shift) | (p[1] >> (8 - shift)));
    };
    const uint32_t lastCell = inside_ - 1;
    if (const uint32_t counted = std::min<uint32_t>(cells_[lastCell].width, 8);
        cells_[lastCell].width != 8) {
        if (const uint32_t black = countCell(rows, cells_[lastCell].start, counted); black != 0) {
            levels[lastCell] = table[counted * n][black];
        }
    }
    // The cells of eight pixels after the first.
    const uint32_t cellsAfterFirst = cells_[lastCell].width == 8 ? inside_ - 1 : inside_ - 2;
    uint32_t k = 0;
    while (k < cellsAfterFirst) {
        // Eight cells at once: nine bytes when they straddle boundaries,
        // all of them inside the page when the ninth is needed.
        if (k + 8 <= cellsAfterFirst) {
            uint64_t any = 0;
            uint8_t spill = 0;
            for (const uint8_t* row : rows) {
                any |= load64(row + b1 + k);
                spill |= shift == 0 ? 0 : row[b1 + k + 8];
            }
            if (any == 0 && spill == 0) {
                k += 8;
                continue;
            }
        }
        const uint32_t end = std::min(k + 8, cellsAfterFirst);
        for (; k < end; ++k) {
            uint32_t black = 0;
            for (const uint8_t* row : rows) {
                black += kBitsOfByte[cellByte(row, k)];
            }
            if (black != 0) {
                levels[1 + k] = level[black];
            }
        }
    }
}

// The general mild reduction: the black pixels of every column over the
// group's rows are added up a byte of pixels at a time into eight counts,
// then each cell sums the counts of its (at most 8) columns in one word.
void BilevelReducer::reduceByColumnCounts(std::span<const uint8_t* const> rows, uint8_t* levels) {
    const auto n = static_cast<uint32_t>(rows.size());
    const auto& table = levelTable().level;
    // The counts are all 0 here: each call clears the words it counted in
    // when it is done, so a page that is mostly white costs little.
    uint8_t* counts = counts_.data();
    const uint32_t bytes = byteEnd_ - byteBegin_;
    for (const uint8_t* row : rows) {
        const uint8_t* p = row + byteBegin_;
        uint32_t i = 0;
        for (; i + 8 <= bytes; i += 8) {
            if (load64(p + i) == 0) {
                continue;
            }
            wordHasBlack_[i / 8] = 1;
            uint8_t* c = counts + 8 * i;
            for (uint32_t q = 0; q < 8; ++q) {
                const uint64_t sum = load64(c + 8 * q) + kSpreadOnes[p[i + q]];
                std::memcpy(c + 8 * q, &sum, 8);
            }
        }
        for (; i < bytes; ++i) {
            if (p[i] != 0) {
                wordHasBlack_[i / 8] = 1;
                const uint64_t sum = load64(counts + 8 * i) + kSpreadOnes[p[i]];
                std::memcpy(counts + 8 * i, &sum, 8);
            }
        }
    }
    // The level rows of the table for the cell widths at this row count.
    const uint8_t* levelOf[9];
    for (uint32_t c = 0; c <= 8; ++c) {
        levelOf[c] = table[c * n].data();
    }
    uint32_t next = 0; // cells before it are done
    const auto words = static_cast<uint32_t>(wordHasBlack_.size());
    for (uint32_t w = 0; w < words; ++w) {
        if (!wordHasBlack_[w]) {
            continue;
        }
        const uint32_t wordEnd = base_ + 64 * (w + 1);
        uint32_t j = std::max(next, firstCellOfWord_[w]);
        // White cells among black ones are written too (level 0 of the
        // table): a test per cell would go either way at random.
        for (; j < inside_ && cells_[j].start < wordEnd; ++j) {
            const CellWindow& c = windows_[j];
            levels[j] = levelOf[c.counted][sumOfLanes(load64(counts + c.offset) & c.mask)];
        }
        next = j;
    }
    for (uint32_t w = 0; w < words; ++w) {
        if (wordHasBlack_[w]) {
            wordHasBlack_[w] = 0;
            std::memset(counts + 64 * static_cast<std::size_t>(w), 0, 64);
        }
    }
}

// Strong reductions (and groups of very many rows): the rows ORed together
// tell the white cells, whose rows are then not counted one by one.
void BilevelReducer::reduceCellByCell(std::span<const uint8_t* const> rows, uint8_t* levels) {
    const auto n = static_cast<uint32_t>(rows.size());
    const uint32_t bytes = byteEnd_ - byteBegin_;
    auto* any = reinterpret_cast<uint8_t*>(anyRow_.data());
    std::memset(any, 0, anyRow_.size() * 8);
    for (const uint8_t* row : rows) {
        const uint8_t* p = row + byteBegin_;
        uint32_t i = 0;
        for (; i + 8 <= bytes; i += 8) {
            const uint64_t v = load64(any + i) | load64(p + i);
            std::memcpy(any + i, &v, 8);
        }
        for (; i < bytes; ++i) {
            any[i] |= p[i];
        }
    }
    for (uint32_t j = 0; j < inside_; ++j) {
        const ScalerCell& c = cells_[j];
        const uint32_t counted = mild_ ? std::min<uint32_t>(c.width, 8) : c.width;
        if (countBits(any, c.start - base_, counted) == 0) {
            continue;
        }
        const uint32_t black = countCell(rows, c.start, counted);
        if (black == 0) {
            continue;
        }
        levels[j] = mild_ ? levelFor(counted * n, black)
                          : static_cast<uint8_t>(black / (c.width * n / 4 + 1) + 1);
    }
}

} // namespace tvx::kvscan
