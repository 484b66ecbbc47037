#pragma once
// Stand-ins for the windows that dialogs and the DDE topic act on,
// registered under their window names: an archive window with real search
// fields that counts the searches it is asked to run and records the
// commands it is sent, a hit-list
// window whose data sources run their query on a small archive database and
// whose grids record their columns' visibility, and an image window with a
// viewer whose properties are set by name.

#include "commands/windows/ArchiveWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"

#include "controls/button/KVButton.h"
#include "controls/maskedtext/KVMaskedText.h"

#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace tvx::test {

// A database with table Search (Connect, Field1, Note: three records, the
// second hidden by its note "X...") and table Secret.
QString makeSmallArchiveDatabase(const QString& folder);

class FakeArchiveWindow : public QWidget, public commands::ArchiveWindow {
  public:
    FakeArchiveWindow();
    using ArchiveWindow::Action;
    void Action(std::int16_t ActionNumber) override { sent.push_back(ActionNumber); }
    void runSearch(const search::Query&) override { ++searchesStarted; }
    search::Query searchAgain() const override { return search::Query::listAll(); }
    std::int16_t SearchMode() override { return mode_; }
    std::int16_t SearchMode(std::int16_t m) override { return mode_ = m; }
    kvcontrols::KVMaskedText& txtSearch(std::int16_t Index) override;
    kvcontrols::KVButton& cmd_ClearFields() override;
    void Do_ClearFields(std::int16_t) override {}
    void data_search_Reposition(std::int16_t) override {}
    void data_FullText_Reposition() override {}
    void data_search_Validate(std::int16_t, std::int16_t&, std::int16_t&) override {}
    std::int16_t Show_Record() override { return 0; }
    std::int16_t Show_Image(std::int16_t, bool, bool, std::int16_t) override { return 0; }
    void Move_Image(std::int16_t, std::int16_t) override {}
    std::int16_t Get_ActiveImage() override { return 0; }
    std::int16_t m_AktImage() const override { return 0; }
    std::int16_t m_RevisionPos() const override { return 1; }
    bool Get_ImgLoadError() override { return false; }
    std::int32_t Get_CryptID() override { return 0; }
    void Set_ImagenumberAndCaption(bool) override {}
    QString SetGet_FullArchivName() override { return {}; }
    QString SetGet_FullArchivName(const QString&) override { return {}; }
    void cmdCommand1_Click(std::int16_t) override {}
    kvcontrols::KVButton& cmdCommand1(std::int16_t) override;
    kvcontrols::KVContainer& KVContainer2(std::int16_t) override;
    bool PostindexMode() override { return false; }
    std::int16_t EditPos() override { return 0; }
    std::int16_t PostIndexPos() override { return 0; }
    void Set_Menue_And_Buttons() override {}
    void Set_WindowDimensions() override {}
    bool ctlRollUp1_State() const override { return false; }
    void ctlRollUp1_SetState(bool) override {}
    archive::ViewSettings& viewSettings() override;
    kvcontrols::KVLabel& lblScan(std::int16_t) override;
    kvcontrols::KVLabel& lblFieldname(std::int16_t) override;
    std::int16_t lst_folders_ListIndex() const override { return -1; }
    std::int16_t lst_folders_NewIndex() const override { return -1; }
    std::int32_t lst_folders_ItemData(std::int16_t) const override { return 0; }
    bool opt_SearchMode_Value(std::int16_t) const override { return false; }
    std::int16_t FoldersInLib() override { return 0; }
    QString SearchLibDate(const QString& d, std::int16_t) override { return d; }
    void Read_Keywordlist(KeywordCellPane&) override {}
    void Show_CellStat(KeywordCellPane&) override {}
    void Color_Cells(KeywordCellPane&, std::int16_t) override {}
    void Tag_Cells(KeywordCellPane&, std::int16_t) override {}
    void Show_CellPositions(KeywordCellPane&) override {}
    void Refresh_Cells(KeywordCellPane&) override {}
    QListWidget& lst_Cells() override;
    QScrollBar& vscr_cells() override;
    kvcontrols::KVLabel& panCells(std::int16_t) override;
    KVFPic& kvfCells(std::int16_t) override;
    kvcontrols::KVLabel& lblCells() override;

    int searchesStarted = 0;
    std::vector<std::int16_t> sent; // the command codes, in order

  private:
    std::int16_t mode_ = 0;
    std::array<kvcontrols::KVMaskedText*, 5> fields_{}; // owned by the window
};

class FakeHitListSource;

// A grid that keeps its columns' visibility.
class FakeHitListGrid : public commands::HitListGrid {
  public:
    QWidget& widget() override { return widget_; }
    void Refresh() override {}
    std::int32_t SelBookmarksCount() const override { return 0; }
    std::string SelBookmark(std::int32_t) const override { return {}; }
    void RemoveSelBookmark(std::int32_t) override {}
    std::int16_t Row() const override { return 0; }
    void SetRow(std::int16_t) override {}
    std::int16_t ColumnCount() const override { return 11; }
    QString ColumnCaption(std::int16_t) const override { return {}; }
    void SetColumnCaption(std::int16_t, const QString&) override {}
    bool ColumnVisible(std::int16_t column) const override {
        auto found = visible_.find(column);
        return found == visible_.end() || found->second;
    }
    void SetColumnVisible(std::int16_t column, bool visible) override {
        visible_[column] = visible;
    }
    void SetColumnSortMark(std::int16_t, bool) override {}

  private:
    QWidget widget_;
    std::map<std::int16_t, bool> visible_;
};

class FakeHitlistWindow : public QWidget, public commands::HitlistWindow {
  public:
    explicit FakeHitlistWindow(const QString& database);
    ~FakeHitlistWindow() override;
    search::HitListSource& data_Search(std::int16_t Slot) override;
    commands::HitListGrid& tgrdHitlist(std::int16_t) override;
    bool SearchOK(std::int16_t) override { return false; }
    void Action(std::int16_t) override {}
    void DoUnload() override {}
    void SortHitlist(std::int16_t) override {}
    std::int16_t SortColumn() override { return 0; }
    std::int16_t SortColumn(std::int16_t c) override { return c; }
    bool Get_ArchivConfig() override { return false; }
    void Save_ColumnSettings() override {}
    std::int32_t m_RowCount() const override { return 0; }
    int panData_Height() const override { return 0; }
    QString NormalArchivName() override { return {}; }

    // The Connect values the last refresh of slot Slot gave.
    QList<int> rows(std::int16_t Slot) const;
    bool readOnly(std::int16_t Slot) const;
    void setRecordSource(std::int16_t Slot, const QString& sql);

  private:
    std::array<std::unique_ptr<FakeHitListSource>, 2> sources_;
    std::array<FakeHitListGrid, 2> grids_;
};

class FakeImageWindow : public QWidget, public commands::ImageWindow {
  public:
    // A viewer child named KVView1 with the properties hBmp and Filename.
    FakeImageWindow(int hBmp, const QString& fileName);
    KVView& KVView1() override;
    bool CopyMode() const override { return false; }
    void SetCopyMode(bool) override {}
    bool EDOCMode() const override { return false; }
    void DoUnload() override {}
    void ReLoadPVF() override {}
    QWidget& cmdRevision(std::int16_t) override;
};

} // namespace tvx::test
