#pragma once
// What the other windows and the DDE server call of the hit-list window
// (frm_Hitlist, found as kHitlistWindow): its two data sources and grids
// (slot 0 normal, slot 1 personal hit list, HitlistSlot choosing the active
// one), its status, sorting and column layout.

#include "commands/windows/FormInterface.h"
#include "commands/windows/HitListGrid.h"
#include "search/HitListSource.h"

#include <QString>

#include <cstdint>

namespace tvx::commands {

class HitlistWindow : public virtual FormInterface {
  public:
    // The data source of hit-list slot Slot (0 or 1).
    virtual search::HitListSource& data_Search(std::int16_t Slot) = 0;
    // The grid of hit-list slot Slot (0 or 1).
    virtual HitListGrid& tgrdHitlist(std::int16_t Slot) = 0;

    // True when Index is 0 or 1 and that hit list has an open result with at
    // least one row; False otherwise and on any error.
    virtual bool SearchOK(std::int16_t Index) = 0;
    // 1 applies the grid layout; 20 refreshes the status line (row n of m,
    // selected count); 28 applies the layout and restores the window's
    // position. Other numbers do nothing.
    virtual void Action(std::int16_t ActionNumber) = 0;
    // Unloads the window (also while an archive is open).
    virtual void DoUnload() = 0;

    // Sorts by the column under the last mouse position: 2 descending,
    // anything else ascending (sets HitlistSortColumn and sends the sort
    // command to the archive window).
    virtual void SortHitlist(std::int16_t Gruppe) = 0;
    // The sort column; the second form stores it and marks its heading.
    virtual std::int16_t SortColumn() = 0;
    virtual std::int16_t SortColumn(std::int16_t GridColumn) = 0;
    // Reads the grid layout from the archive INI; True when an error
    // stopped it.
    virtual bool Get_ArchivConfig() = 0;
    // Writes both grids' column layout, row heights and font to the
    // archive INI.
    virtual void Save_ColumnSettings() = 0;

    // The row count of the active slot, as the status line shows it.
    virtual std::int32_t m_RowCount() const = 0;
    // The height of the status panel under the grid, in pixels.
    virtual int panData_Height() const = 0;
    // The archive that was open before the personal hit list was switched on.
    virtual QString NormalArchivName() = 0;
};

} // namespace tvx::commands
