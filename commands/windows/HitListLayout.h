#pragma once
// The hit-list window as a window: its grids' column layout kept in the
// archive INI, its status line, its place, and its unload.

#include "commands/windows/FormInterface.h"

#include <cstdint>

namespace tvx::commands {

class HitListLayout : public virtual FormInterface {
  public:
    // 1 applies the grid layout; 20 refreshes the status line (row n of m,
    // selected count); 28 applies the layout and restores the window's
    // position. Other numbers do nothing.
    virtual void Action(std::int16_t ActionNumber) = 0;
    // Reads the grid layout from the archive INI; True when an error
    // stopped it.
    virtual bool Get_ArchivConfig() = 0;
    // Writes both grids' column layout, row heights and font to the
    // archive INI.
    virtual void Save_ColumnSettings() = 0;
    // The height of the status panel under the grid, in pixels.
    virtual int panData_Height() const = 0;
    // Unloads the window (also while an archive is open).
    virtual void DoUnload() = 0;
};

} // namespace tvx::commands
