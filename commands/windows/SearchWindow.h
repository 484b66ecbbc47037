#pragma once
// What the other windows call of the index search window (frm_Search,
// found as kSearchWindow): its field layout, the focus on its first field
// and its keyword-cell pane. It hands its query to the archive window's runSearch.

#include "commands/windows/KeywordCellPane.h"

#include <QString>

#include <cstdint>

namespace tvx::commands {

class SearchWindow : public virtual KeywordCellPane {
  public:
    // Lays the field rows out from the archive INI's field definitions
    // again; True when an error stopped it (callers ignore it).
    virtual bool Get_ArchivConfig() = 0;
    // Places the window from keys Top and Left of a program INI section;
    // returns its key Mode (default 2).
    virtual std::int16_t ReadWindowPos(const QString& Section) = 0;
    // Gives the from-value of the first field the focus, for typing.
    virtual void focusFirstField() = 0;
};

} // namespace tvx::commands
