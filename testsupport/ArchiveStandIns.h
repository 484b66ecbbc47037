#pragma once
// Stand-ins for the archive window's roles, one for each, for the unit tests
// of the windows that use the archive window. A stand-in notes what it is
// asked and answers with what the test set; it does none of the archive
// window's own work (searches, records, pages are tested on the real
// window). ArchiveStandIn carries every role under the archive window's
// name, as frm_Archiv does.

#include "archive/config/ViewSettings.h"
#include "commands/windows/ArchiveWindow.h"
#include "commands/windows/ListSwitch.h"
#include "commands/windows/SearchFields.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tvx::test {

class CommandTargetStandIn : public virtual commands::ArchiveCommandTarget {
  public:
    using commands::ArchiveCommandTarget::Action;
    void Action(std::int16_t ActionNumber) override { sent.push_back(ActionNumber); }

    std::vector<std::int16_t> sent; // the command codes, in order
};

class SearchRunnerStandIn : public virtual commands::SearchRunner {
  public:
    void runSearch(const search::Query& query) override { searches.push_back(query); }
    search::Query searchAgain() const override { return search::Query::listAll(); }
    std::int16_t SearchMode() override { return mode; }
    std::int16_t SearchMode(std::int16_t SetSearchMode) override {
        mode = SetSearchMode;
        return 0;
    }
    void setSearchRowText(std::int16_t field, const QString& text) override {
        searchRow.at(static_cast<std::size_t>(field)) = text;
    }
    QString searchRowText(std::int16_t field) const override {
        return searchRow.at(static_cast<std::size_t>(field));
    }

    std::vector<search::Query> searches; // the queries handed over, in order
    std::int16_t mode = 0;
    std::array<QString, 5> searchRow;
};

class PageShowerStandIn : public virtual commands::PageShower {
  public:
    std::int16_t Show_Image(std::int16_t ImageNumber, bool, bool, std::int16_t Revision) override {
        shownImages.emplace_back(ImageNumber, Revision);
        return 1;
    }
    void Move_Image(std::int16_t OldIndex, std::int16_t NewIndex) override {
        moves.emplace_back(OldIndex, NewIndex);
    }
    std::int16_t Get_ActiveImage() override { return page; }
    std::int16_t m_AktImage() const override { return page; }
    std::int16_t m_RevisionPos() const override { return revisionPos; }
    bool Get_ImgLoadError() override { return loadError; }
    void Set_ImagenumberAndCaption(bool) override { ++captionsWritten; }

    std::int16_t page = 1;
    std::int16_t revisionPos = 1;
    bool loadError = false;
    std::vector<std::pair<int, int>> shownImages; // (page, revision) asked for
    std::vector<std::pair<int, int>> moves;       // (from, to) asked for
    int captionsWritten = 0;
};

class WorkRowsStandIn : public virtual commands::WorkRows {
  public:
    void cmdCommand1_Click(std::int16_t Index) override { switchedTo.push_back(Index); }
    bool workRowShown(std::int16_t Index) const override { return Index == shownRow; }
    bool editSwitchShown() const override { return editing; }
    bool PostindexMode() override { return postindex; }
    std::int16_t EditPos() override { return editPos; }
    std::int16_t PostIndexPos() override { return postIndexPos; }
    bool ctlRollUp1_State() const override { return rolledOut; }
    void ctlRollUp1_SetState(bool r) override { rolledOut = r; }
    archive::ViewSettings& viewSettings() override { return view; }

    std::vector<std::int16_t> switchedTo; // the work rows switched to
    std::int16_t shownRow = 1;            // the field-row panel shown
    bool editing = false;
    bool postindex = false;
    std::int16_t editPos = 0;
    std::int16_t postIndexPos = 0;
    bool rolledOut = false;
    archive::ViewSettings view;
};

class KeywordCellsStandIn : public virtual commands::KeywordCells {
  public:
    void Read_Keywordlist(commands::KeywordCellPane&) override { ++keywordListsRead; }
    void Show_CellStat(commands::KeywordCellPane&) override { ++cellStats; }
    void Color_Cells(commands::KeywordCellPane&, std::int16_t) override { ++cellsColoured; }
    void Tag_Cells(commands::KeywordCellPane&, std::int16_t) override { ++cellsTagged; }
    void Show_CellPositions(commands::KeywordCellPane&) override { ++positionsShown; }
    void Refresh_Cells(commands::KeywordCellPane&) override { ++refreshedCells; }

    int keywordListsRead = 0;
    int cellStats = 0;
    int cellsColoured = 0;
    int cellsTagged = 0;
    int positionsShown = 0;
    int refreshedCells = 0;
};

// A keyword-cell pane: it keeps the list it was to show and the entries
// selected, answers the first shown keyword the test set, and notes the cells
// coloured and drawn and the tag count shown.
class KeywordCellPaneStandIn : public virtual commands::KeywordCellPane {
  public:
    void showKeywordList(const QString& none, const std::vector<Keyword>& keywords) override {
        entries = {none};
        for (const Keyword& keyword : keywords) {
            entries.push_back(keyword.text);
        }
        selected.assign(entries.size(), false);
    }
    int keywordEntries() const override { return static_cast<int>(entries.size()); }
    bool keywordSelected(int entry) const override {
        return entry >= 0 && entry < keywordEntries() && selected[static_cast<std::size_t>(entry)];
    }
    void selectKeyword(int entry, bool s) override {
        if (entry >= 0 && entry < keywordEntries()) {
            selected[static_cast<std::size_t>(entry)] = s;
        }
    }
    void clearKeywordSelection() override {
        for (std::size_t k = 1; k < selected.size(); ++k) {
            selected[k] = false;
        }
    }
    int firstShownKeyword() const override { return firstShown; }
    void showCellTagged(std::int16_t slot, bool tagged) override {
        cellsTagged.at(static_cast<std::size_t>(slot)) = tagged;
    }
    void redrawCell(std::int16_t slot) override { redrawnCells.push_back(slot); }
    void showTagCount(const QString& caption, bool anyTagged) override {
        tagCount = caption;
        tagCountRed = anyTagged;
    }

    QStringList entries;        // the list shown, entry 0 first
    std::vector<bool> selected; // by entry
    int firstShown = 1;
    std::array<bool, 5> cellsTagged{};
    std::vector<std::int16_t> redrawnCells;
    QString tagCount;
    bool tagCountRed = false;
};

class SearchFieldsStandIn : public virtual commands::SearchFields {
  public:
    QString fieldCaption(std::int16_t field) override {
        return captions.at(static_cast<std::size_t>(field));
    }
    std::int32_t chosenFolder() const override { return folder; }
    bool searchInOneFolder() const override { return oneFolder; }

    std::array<QString, 5> captions; // the index fields' captions
    std::int32_t folder = -1;        // the member folder chosen
    bool oneFolder = false;
};

class ListSwitchStandIn : public virtual commands::ListSwitch {
  public:
    QString SetGet_FullArchivName() override { return archiveName; }
    QString SetGet_FullArchivName(const QString& NewName) override {
        return std::exchange(archiveName, NewName);
    }
    void Set_Menue_And_Buttons() override { ++menusSet; }
    void Set_WindowDimensions() override { ++panesSet; }
    void Do_ClearFields(std::int16_t Index) override { clearedRows.push_back(Index); }
    void clearLibraryFields() override { ++libraryFieldsCleared; }

    QString archiveName; // the archive worked on
    int menusSet = 0;
    int panesSet = 0;
    std::vector<std::int16_t> clearedRows; // the field rows cleared, in order
    int libraryFieldsCleared = 0;
};

// Every role of the archive window, registered under its name.
class ArchiveStandIn : public QWidget,
                       public commands::ArchiveWindow,
                       public CommandTargetStandIn,
                       public SearchRunnerStandIn,
                       public PageShowerStandIn,
                       public WorkRowsStandIn,
                       public KeywordCellsStandIn,
                       public KeywordCellPaneStandIn,
                       public SearchFieldsStandIn,
                       public ListSwitchStandIn {
  public:
    ArchiveStandIn();
    using CommandTargetStandIn::Action;
};

} // namespace tvx::test
