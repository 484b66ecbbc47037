#pragma once
// What the operations that write a record or a page's index record take of
// the archive window: the texts of its rows of index boxes, whether the
// post-index row is the work row, and the keyword table. The window hands
// them in; the store never reaches back into a window for them.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace tvx::archive {

// One keyword of the archive window's keyword table: its number (Position of
// table Keywords) and whether it is selected for the record being written.
struct KeywordMark {
    std::int32_t position = 0;
    bool selected = false;
};

// The rows of index boxes: 1 scan, 2 search, 3 edit, 4 post-index.
inline constexpr int kScanRow = 1;
inline constexpr int kSearchRow = 2;
inline constexpr int kEditRow = 3;
inline constexpr int kPostIndexRow = 4;

struct IndexInput {
    // rows[r - 1][i]: field i (0-4) of row r (1-4).
    std::array<std::array<QString, 5>, 4> rows;
    bool postindexMode = false;
    std::vector<KeywordMark> keywords; // in table order

    // Field `index` of `row`; "" outside the rows.
    QString field(int row, int index) const {
        if (row < 1 || row > 4 || index < 0 || index > 4) {
            return {};
        }
        return rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(index)];
    }
};

} // namespace tvx::archive
