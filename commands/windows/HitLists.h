#pragma once
// The hit-list window as the window of the hit list (search::HitList, both
// lists with their queries, rows and current record): its grids, whether a
// list has rows and how many.

#include "commands/windows/FormInterface.h"
#include "commands/windows/HitListGrid.h"

#include <QString>

#include <cstdint>

namespace tvx::search {
class HitList;
}

namespace tvx::commands {

class HitLists : public virtual FormInterface {
  public:
    // The hit list the window shows.
    virtual search::HitList& hitList() = 0;
    // The grid of list Slot (0 normal, 1 personal).
    virtual HitListGrid& tgrdHitlist(std::int16_t Slot) = 0;
    // True when Index is 0 or 1 and that hit list has an open result with at
    // least one row; False otherwise and on any error.
    virtual bool SearchOK(std::int16_t Index) = 0;
    // The row count of the active list, as the status line shows it.
    virtual std::int32_t m_RowCount() const = 0;
    // The archive that was open before the personal hit list was switched on.
    virtual QString NormalArchivName() = 0;
};

} // namespace tvx::commands
