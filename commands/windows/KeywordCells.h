#pragma once
// The archive window's keyword-cell procedures, acting on the keyword-cell
// pane of the window they are given (its own, or the index search
// window's). The archive window owns the keyword list and its tags
// (keywordTags); the search windows reach them through it.

#include "archive/store/KeywordCells.h"
#include "commands/windows/KeywordCellPane.h"

#include <cstdint>

namespace tvx::commands {

class KeywordCells : public virtual FormInterface {
  public:
    // Loads the keyword list into the table and the pane's list.
    virtual void Read_Keywordlist(KeywordCellPane& CellForm) = 0;
    // Shows the tag count on the pane.
    virtual void Show_CellStat(KeywordCellPane& CellForm) = 0;
    // Colours cell slot Index (0-4) by its keyword's tag.
    virtual void Color_Cells(KeywordCellPane& CellForm, std::int16_t Index) = 0;
    // Tags the keyword in cell slot Index (0-4).
    virtual void Tag_Cells(KeywordCellPane& CellForm, std::int16_t Index) = 0;
    // Marks the current record's keywords in the pane's list.
    virtual void Show_CellPositions(KeywordCellPane& CellForm) = 0;
    // Redraws the pane after the settings changed.
    virtual void Refresh_Cells(KeywordCellPane& CellForm) = 0;
    // The open archive's keyword list and the tags the user set on it.
    virtual archive::KeywordTags& keywordTags() = 0;
};

} // namespace tvx::commands
