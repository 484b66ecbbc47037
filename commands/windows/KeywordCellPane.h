#pragma once
// The keyword-cell pane that the archive window and the index search window
// both carry. The archive window's cell procedures (Read_Keywordlist,
// Show_CellStat, Color_Cells, Tag_Cells, Show_CellPositions, Refresh_Cells)
// act on the pane of the window they are given; the tags themselves live
// in the one keyword table of the program state.

#include "commands/windows/FormInterface.h"

#include <cstdint>

class QListWidget;
class QScrollBar;
namespace tvx::kvscan::controls {
class KVFPic;
} // namespace tvx::kvscan::controls
using KVFPic = tvx::kvscan::controls::KVFPic;

namespace kvcontrols {
class KVLabel;
} // namespace kvcontrols

namespace tvx::commands {

class KeywordCellPane : public virtual FormInterface {
  public:
    // The keyword list (several entries may be selected): entry 0 is the
    // "none" entry, entry r the keyword r of the table, item data
    // (Qt::UserRole) its keyword number. Selecting entry 0 clears every tag
    // through the window's list click handling.
    virtual QListWidget& lst_Cells() = 0;
    // The first keyword shown in the five cell slots (1-based).
    virtual QScrollBar& vscr_cells() = 0;
    // Caption of the keyword in cell slot Index (0-4); its colours show the tag.
    virtual kvcontrols::KVLabel& panCells(std::int16_t Index) = 0;
    // Picture of the keyword in cell slot Index (0-4).
    virtual KVFPic& kvfCells(std::int16_t Index) = 0;
    // The tag count ("Marked n/m").
    virtual kvcontrols::KVLabel& lblCells() = 0;
};

} // namespace tvx::commands
