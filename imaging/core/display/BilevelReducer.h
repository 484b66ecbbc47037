#pragma once
// Darkness levels of one target row of a bilevel page: each cell of source
// columns over the group of source rows that the row stepping gives the
// target row. The counting runs a word at a time: black pixels are added
// up per column eight columns to a 64-bit word, and white stretches of the
// page cost one test per 64 columns. Two shapes of cell have paths of
// their own: one source pixel per cell (the page at 1:1, one row a target
// row) and cells of one whole byte.

#include <cstdint>
#include <span>
#include <vector>

namespace tvx::kvscan {

// The source columns of one target column: `width` 0 when the cell lies
// outside the page.
struct ScalerCell {
    uint32_t start;
    uint32_t width;
};

class BilevelReducer {
  public:
    // `mild`: a reduction of at most 8 to 1 both ways, where the first 8
    // columns of a cell count and the level comes from the gray-level
    // rule; otherwise the level of a strong reduction (1 .. 4).
    BilevelReducer(std::span<const ScalerCell> cells, bool mild);

    // Writes the level of every cell inside the page that holds a black
    // pixel; the levels of white cells and of cells outside the page are
    // left as they are (the caller clears them).
    void reduce(std::span<const uint8_t* const> rows, uint8_t* levels);

  private:
    enum class Shape { Generic, UnitCells, WholeBytes };

    void reduceUnitRow(const uint8_t* row, uint8_t* levels) const;
    void reduceWholeBytes(std::span<const uint8_t* const> rows, uint8_t* levels) const;
    void reduceByColumnCounts(std::span<const uint8_t* const> rows, uint8_t* levels);
    void reduceCellByCell(std::span<const uint8_t* const> rows, uint8_t* levels);
    uint32_t countCell(std::span<const uint8_t* const> rows, uint32_t start, uint32_t len) const;

    std::span<const ScalerCell> cells_;
    bool mild_;
    Shape shape_ = Shape::Generic;
    uint32_t inside_ = 0;    // cells inside the page (they come first)
    uint32_t base_ = 0;      // first column counted, a multiple of 8
    uint32_t byteBegin_ = 0; // bytes of a row that hold counted columns
    uint32_t byteEnd_ = 0;
    // Column counts: byte c is the number of black pixels in column
    // base_ + c over the rows of the group; flags tell which 64-column
    // words hold any.
    std::vector<uint8_t> counts_;
    std::vector<uint8_t> wordHasBlack_;
    // Where each cell's column counts lie: the first at `offset`, the
    // first `counted` lanes of the word there (mild reductions).
    struct CellWindow {
        uint32_t offset;
        uint32_t counted;
        uint64_t mask;
    };
    std::vector<CellWindow> windows_;
    // The first cell that reaches into each 64-column word.
    std::vector<uint32_t> firstCellOfWord_;
    std::vector<uint64_t> anyRow_; // the group's rows ORed together
};

} // namespace tvx::kvscan
