#pragma once
// The hit-list window as it sorts its list: by the column under the last
// mouse position, and the sort column marked in the heading.

#include "commands/windows/FormInterface.h"

#include <cstdint>

namespace tvx::commands {

class HitListSorting : public virtual FormInterface {
  public:
    // Sorts by the column under the last mouse position: 2 descending,
    // anything else ascending (sets HitlistSortColumn and sends the sort
    // command to the archive window).
    virtual void SortHitlist(std::int16_t Gruppe) = 0;
    // The sort column; the second form stores it and marks its heading.
    virtual std::int16_t SortColumn() = 0;
    virtual std::int16_t SortColumn(std::int16_t GridColumn) = 0;
};

} // namespace tvx::commands
