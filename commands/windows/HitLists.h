#pragma once
// The hit-list window as the holder of the two hit lists (slot 0 normal,
// slot 1 personal hit list, HitlistSlot choosing the active one): each
// list's data source and grid, whether it has rows and how many.

#include "commands/windows/FormInterface.h"
#include "commands/windows/HitListGrid.h"
#include "search/HitListSource.h"

#include <QString>

#include <cstdint>

namespace tvx::commands {

class HitLists : public virtual FormInterface {
  public:
    // The data source of hit-list slot Slot (0 or 1).
    virtual search::HitListSource& data_Search(std::int16_t Slot) = 0;
    // The grid of hit-list slot Slot (0 or 1).
    virtual HitListGrid& tgrdHitlist(std::int16_t Slot) = 0;
    // True when Index is 0 or 1 and that hit list has an open result with at
    // least one row; False otherwise and on any error.
    virtual bool SearchOK(std::int16_t Index) = 0;
    // The row count of the active slot, as the status line shows it.
    virtual std::int32_t m_RowCount() const = 0;
    // The archive that was open before the personal hit list was switched on.
    virtual QString NormalArchivName() = 0;
};

} // namespace tvx::commands
