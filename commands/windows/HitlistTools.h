#pragma once
// The commands of the hit-list context menu that work on the hit list's
// rows (found on the hit-list window, kHitlistWindow): export, column sum,
// combining rows, selections and the grid font. Each acts on the active
// slot, whichever window showed the menu; the sum and the combining take
// the column under the last mouse position over the grid.

#include "commands/windows/FormInterface.h"

namespace tvx::commands {

class HitlistTools : public virtual FormInterface {
  public:
    // Every row to a text file the user chooses / to the clipboard.
    virtual void exportToFile() = 0;
    virtual void exportToClipboard() = 0;
    // Adds up the numbers the column shows and tells the total.
    virtual void sumColumn() = 0;
    // Merges the records of neighbouring rows with equal values in the
    // column, after the user agreed.
    virtual void combineRows() = 0;
    // Selects every row, inverts the selection, removes it.
    virtual void selectAll() = 0;
    virtual void toggleSelection() = 0;
    virtual void removeSelection() = 0;
    // Lets the user choose the grids' font.
    virtual void chooseFont() = 0;
};

} // namespace tvx::commands
