#pragma once
// A stand-in for the archive window in the tests of the windows it drives
// (search, hit list, context menus): it runs the search road as the archive
// window does (the query of IndexSearchSQL with the hidden-record condition
// and the sort order into the active hit list, "No matches found." or the
// hit list shown), re-sorts on the sort commands, moves the hit list on the
// record keys, and notes each record it is asked to show. The fixture opens
// a demo archive in the program's own store, as the archive window's load
// does.

#include "commands/windows/ArchiveWindow.h"
#include "controls/button/KVButton.h"
#include "testsupport/StoreTest.h"

#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace tvx::test {

class ArchiveWindowDouble : public QWidget, public commands::ArchiveWindow {
    Q_OBJECT
  public:
    explicit ArchiveWindowDouble(archive::ArchiveStore& store);
    ~ArchiveWindowDouble() override;

    using commands::ArchiveWindow::Action;
    void Action(std::int16_t ActionNumber) override;
    void runSearch(const search::Query& query) override;
    search::Query searchAgain() const override;
    std::int16_t SearchMode() override { return mode_; }
    std::int16_t SearchMode(std::int16_t m) override { return mode_ = m; }
    kvcontrols::KVMaskedText& txtSearch(std::int16_t) override;
    kvcontrols::KVButton& cmd_ClearFields() override { return clearButton_; }
    void Do_ClearFields(std::int16_t) override {}
    void data_search_Reposition(std::int16_t Index) override;
    void data_FullText_Reposition() override { data_search_Reposition(0); }
    void data_search_Validate(std::int16_t, std::int16_t& action, std::int16_t&) override {
        validations.push_back(action);
    }
    std::int16_t Show_Record() override { return 1; }
    std::int16_t Show_Image(std::int16_t, bool, bool, std::int16_t) override { return 1; }
    void Move_Image(std::int16_t, std::int16_t) override {}
    std::int16_t Get_ActiveImage() override { return 1; }
    std::int16_t m_AktImage() const override { return 1; }
    std::int16_t m_RevisionPos() const override { return 1; }
    bool Get_ImgLoadError() override { return false; }
    std::int32_t Get_CryptID() override { return 0; }
    void Set_ImagenumberAndCaption(bool) override {}
    QString SetGet_FullArchivName() override { return name_; }
    QString SetGet_FullArchivName(const QString& n) override { return std::exchange(name_, n); }
    void cmdCommand1_Click(std::int16_t) override {}
    kvcontrols::KVButton& cmdCommand1(std::int16_t) override { return clearButton_; }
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
    void Read_Keywordlist(commands::KeywordCellPane&) override {}
    void Show_CellStat(commands::KeywordCellPane&) override { ++cellStats; }
    void Color_Cells(commands::KeywordCellPane&, std::int16_t) override {}
    void Tag_Cells(commands::KeywordCellPane&, std::int16_t) override {}
    void Show_CellPositions(commands::KeywordCellPane&) override {}
    void Refresh_Cells(commands::KeywordCellPane&) override {}
    QListWidget& lst_Cells() override { return cells_; }
    QScrollBar& vscr_cells() override { return scroll_; }
    kvcontrols::KVLabel& panCells(std::int16_t) override;
    KVFPic& kvfCells(std::int16_t) override;
    kvcontrols::KVLabel& lblCells() override;

    // What the double was asked: commands, records shown (their Connect),
    // the queries it ran.
    std::vector<std::int16_t> actions;
    std::vector<std::int32_t> shown;
    std::vector<std::int16_t> validations;
    QStringList queries;
    int cellStats = 0;

  private:
    archive::ArchiveStore& store_;
    std::int16_t mode_ = 0;
    QString name_;
    std::optional<search::Query> last_;
    kvcontrols::KVButton clearButton_;
    QListWidget cells_;
    QScrollBar scroll_;
};

// A demo archive open in the program's store, the archive window double
// loaded, the program's windows found by name.
class ArchiveWindowTest : public StoreTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Opens `options`' archive in the program's store.
    void openProgramArchive(demo::DemoOptions options);
    // The Connect numbers of a statement's rows, in order (through the engine).
    std::vector<std::int32_t> connects(const QString& sql);
    // Saves a window's picture as <build>/screenshots/<name>.png; the path.
    static QString screenshot(QWidget& window, const QString& name);

    QPointer<ArchiveWindowDouble> archive_; // deleted when the search window unloads it
};

} // namespace tvx::test
