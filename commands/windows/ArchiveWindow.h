#pragma once
// What the other windows and the DDE server call of the archive window
// (frm_Archiv, found as kArchiveWindow): its command dispatcher, the search
// run into the hit list, record and page display, its work rows, menus and
// keyword cells. The open archive (archive::ArchiveStore) is handed to
// the windows by start-up; which record and page the window shows and its
// view settings are the window's own and are reached here.
//
// Controls of the control library are handed out as themselves (their
// Value, Text, Caption, Visible ...); other controls as the values callers
// read or set.

#include "commands/ArchiveCommand.h"
#include "commands/windows/KeywordCellPane.h"
#include "search/Query.h"

#include <QString>

#include <cstdint>

namespace kvcontrols {
class KVButton;
class KVContainer;
class KVLabel;
class KVMaskedText;
} // namespace kvcontrols

namespace tvx::archive {
struct ViewSettings;
} // namespace tvx::archive

namespace tvx::commands {

class ArchiveWindow : public virtual KeywordCellPane {
  public:
    // ---- Commands ---------------------------------------------------------------
    // Carries out an archive command code (1-75); a code without a handler,
    // or outside the range, does nothing. Returns when the command is done.
    virtual void Action(std::int16_t ActionNumber) = 0;
    void Action(ArchiveCommand command) { Action(codeOf(command)); }

    // ---- Searches ---------------------------------------------------------------
    // Runs a search into the hit list: an index search with the
    // hidden-record part at level 60 and the hit list's order, a full-text
    // search into the normal hit list, an extended search in the hit list's
    // order, a stored one as it stands; "No matches found." or the hit list
    // shown. The search button, the menu and DDE all come here.
    virtual void runSearch(const search::Query& query) = 0;
    // What a search run without a new query runs: the last index search,
    // else every record.
    virtual search::Query searchAgain() const = 0;
    // The kind of the current hit list: 0 index search, 1 full-text search.
    virtual std::int16_t SearchMode() = 0;
    // Sets the kind of the current hit list (0 or 1); returns the new kind.
    virtual std::int16_t SearchMode(std::int16_t SetSearchMode) = 0;
    // The search row's fields (0-4).
    virtual kvcontrols::KVMaskedText& txtSearch(std::int16_t Index) = 0;
    // Library mode: Value = True clears the range search fields.
    virtual kvcontrols::KVButton& cmd_ClearFields() = 0;
    // Clears a field row (1 = search row) to its start values.
    virtual void Do_ClearFields(std::int16_t Index) = 0;

    // ---- Records and pages ---------------------------------------------------
    // The hit list's current row moved (index hit list, or any in library
    // mode): shows that record unless row changes are suppressed.
    virtual void data_search_Reposition(std::int16_t Index) = 0;
    // The full-text hit list's current row moved: shows that record.
    virtual void data_FullText_Reposition() = 0;
    // The hit list's data source validates a row change; Action and Save
    // may be changed to refuse it.
    virtual void data_search_Validate(std::int16_t Index, std::int16_t& Action,
                                      std::int16_t& Save) = 0;
    // Shows the record of the active hit list's current row; 1 when its
    // field rows were filled, else 0.
    virtual std::int16_t Show_Record() = 0;
    // Shows page ImageNumber (from 1) of the current record in revision
    // Revision (1 = the page itself) in the image window: 1 on success. With
    // LoadOnly the page is only loaded and its slot returned (the caller
    // frees it; 32000 for an embedded document). 0 on failure.
    virtual std::int16_t Show_Image(std::int16_t ImageNumber, bool SetFocus, bool LoadOnly,
                                    std::int16_t Revision) = 0;
    // Moves page OldIndex of the current record to NewIndex (both from 1);
    // OldIndex 0 takes the shown page and asks the user for the position.
    virtual void Move_Image(std::int16_t OldIndex, std::int16_t NewIndex) = 0;
    // The page shown (from 1), and its revision position.
    virtual std::int16_t Get_ActiveImage() = 0;
    virtual std::int16_t m_AktImage() const = 0;
    virtual std::int16_t m_RevisionPos() const = 0;
    // True when the last Show_Image found no displayable page.
    virtual bool Get_ImgLoadError() = 0;
    // The current library folder id; 0 outside a library.
    virtual std::int32_t Get_CryptID() = 0;
    // Writes the main window's page field and the image window's caption.
    virtual void Set_ImagenumberAndCaption(bool Setmode) = 0;
    // The open archive's path without folder extension; the second form
    // returns it and then replaces it by NewName.
    virtual QString SetGet_FullArchivName() = 0;
    virtual QString SetGet_FullArchivName(const QString& NewName) = 0;

    // ---- Work rows, layout and menus --------------------------------------------
    // Switches the work row: 0 scan, 1 search, 2 edit, 3 post-index.
    virtual void cmdCommand1_Click(std::int16_t Index) = 0;
    // The work-row switches (0-3); the edit switch's visibility tells the
    // record keys to save the edit row first.
    virtual kvcontrols::KVButton& cmdCommand1(std::int16_t Index) = 0;
    // The field-row panels (0-3): 2 is visible while the edit row is the
    // work row, 3 while the post-index row is.
    virtual kvcontrols::KVContainer& KVContainer2(std::int16_t Index) = 0;
    // True while the post-index row is the work row.
    virtual bool PostindexMode() = 0;
    // The field (0-4) of the edit row, or of the post-index row, that had
    // the focus last.
    virtual std::int16_t EditPos() = 0;
    virtual std::int16_t PostIndexPos() = 0;
    // Enables the main window's menus and buttons for the open archive and
    // the active hit list.
    virtual void Set_Menue_And_Buttons() = 0;
    // Lays out the window's panes.
    virtual void Set_WindowDimensions() = 0;
    // The function panel rolled out (True) or up.
    virtual bool ctlRollUp1_State() const = 0;
    virtual void ctlRollUp1_SetState(bool rolledOut) = 0;
    // The window's view settings (full-text options, image areas of the
    // edit and post-index fields ...).
    virtual archive::ViewSettings& viewSettings() = 0;

    // ---- Field captions and library panes ------------------------------------
    // Captions of the scan row's fields (0-4; empty: field not defined) and,
    // in library mode, of the field rows.
    virtual kvcontrols::KVLabel& lblScan(std::int16_t Index) = 0;
    virtual kvcontrols::KVLabel& lblFieldname(std::int16_t Index) = 0;
    // The library folder list: selected entry (-1 none), the entry added
    // last, and an entry's item data (its folder's index).
    virtual std::int16_t lst_folders_ListIndex() const = 0;
    virtual std::int16_t lst_folders_NewIndex() const = 0;
    virtual std::int32_t lst_folders_ItemData(std::int16_t Index) const = 0;
    // The library search-mode options: 0 all folders, 1 the selected folder.
    virtual bool opt_SearchMode_Value(std::int16_t Index) const = 0;
    // The number of member folders of the open library.
    virtual std::int16_t FoldersInLib() = 0;
    // A library date turned from its stored form into the shown one
    // (Reverse 1).
    virtual QString SearchLibDate(const QString& DateText, std::int16_t Reverse) = 0;

    // ---- Keyword cells (on the pane of the window given) ------------------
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
};

} // namespace tvx::commands
