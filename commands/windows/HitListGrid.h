#pragma once
// One hit-list grid (tgrdHitlist of a slot) as the other windows use it:
// whether it takes input, its selected rows, its current display row, its
// columns' captions, visibility and sort mark. Column numbers are the hit list's column
// numbers (0 row numbers, 1-5 Field1-Field5, 7 note, 9 media id, 10 folder).

#include <QString>

#include <cstdint>
#include <string>

namespace tvx::commands {

class HitListGrid {
  public:
    virtual ~HitListGrid() = default;

    // The grid takes the user's clicks and keys (it is shut while a search
    // or a printout runs).
    virtual void SetEnabled(bool enabled) = 0;
    // Redraws the rows from the data source.
    virtual void Refresh() = 0;

    // The selected rows' bookmarks, in the order they were selected.
    virtual std::int32_t SelBookmarksCount() const = 0;
    virtual std::string SelBookmark(std::int32_t Index) const = 0;
    virtual void RemoveSelBookmark(std::int32_t Index) = 0;

    // The visible row (from 0) that holds the current row; setting it
    // scrolls the grid.
    virtual std::int16_t Row() const = 0;
    virtual void SetRow(std::int16_t row) = 0;

    virtual std::int16_t ColumnCount() const = 0;
    virtual QString ColumnCaption(std::int16_t column) const = 0;
    virtual void SetColumnCaption(std::int16_t column, const QString& caption) = 0;
    // Shows or hides a column (its visibility and its companion setting,
    // which the program always sets together).
    virtual bool ColumnVisible(std::int16_t column) const = 0;
    virtual void SetColumnVisible(std::int16_t column, bool visible) = 0;
    // The sort mark in a column's heading.
    virtual void SetColumnSortMark(std::int16_t column, bool marked) = 0;
};

// Removes the grid's selected rows, first entry first, until none is left.
inline void Clear_GridSelection(HitListGrid& grid) {
    while (grid.SelBookmarksCount() > 0) {
        grid.RemoveSelBookmark(0);
    }
}

} // namespace tvx::commands
