#pragma once
// Stand-ins for the windows the main window acts on: an archive window that
// notes the commands it is sent, a hit-list window over rows held in memory,
// an image window whose viewer keeps its values as properties, and a
// thumbnail window with a tagged count. Each registers under its name.

#include "commands/WindowNames.h"
#include "commands/windows/ArchiveWindow.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "controls/button/KVButton.h"
#include "search/HitListSource.h"

#include "platform/forms/FormRegistry.h"

#include <QListWidget>
#include <QScrollBar>
#include <QWidget>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvx::test {

[[noreturn]] inline void notFaked() {
    throw std::logic_error("not part of this fake");
}

class FakeArchive : public QWidget, public commands::ArchiveWindow {
  public:
    FakeArchive() {
        forms::registerForm(*this, commands::kArchiveWindow);
        editSwitch_.setVisible(false);
    }
    using commands::ArchiveWindow::Action;
    void Action(std::int16_t ActionNumber) override { sent.push_back(ActionNumber); }
    void runSearch(const search::Query&) override { notFaked(); }
    search::Query searchAgain() const override { notFaked(); }
    std::int16_t SearchMode() override { return 0; }
    std::int16_t SearchMode(std::int16_t m) override { return m; }
    kvcontrols::KVMaskedText& txtSearch(std::int16_t) override { notFaked(); }
    kvcontrols::KVButton& cmd_ClearFields() override { notFaked(); }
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
    void cmdCommand1_Click(std::int16_t Index) override { workRows.push_back(Index); }
    kvcontrols::KVButton& cmdCommand1(std::int16_t Index) override {
        if (Index != 2) {
            notFaked();
        }
        return editSwitch_;
    }
    kvcontrols::KVContainer& KVContainer2(std::int16_t) override { notFaked(); }
    bool PostindexMode() override { return postindex; }
    std::int16_t EditPos() override { return 0; }
    std::int16_t PostIndexPos() override { return 0; }
    void Set_Menue_And_Buttons() override {}
    void Set_WindowDimensions() override {}
    bool ctlRollUp1_State() const override { return rolledOut; }
    void ctlRollUp1_SetState(bool r) override { rolledOut = r; }
    archive::ViewSettings& viewSettings() override { notFaked(); }
    kvcontrols::KVLabel& lblScan(std::int16_t) override { notFaked(); }
    kvcontrols::KVLabel& lblFieldname(std::int16_t) override { notFaked(); }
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
    void Refresh_Cells(KeywordCellPane&) override { ++refreshedCells; }
    QListWidget& lst_Cells() override { return list_; }
    QScrollBar& vscr_cells() override { return scroll_; }
    kvcontrols::KVLabel& panCells(std::int16_t) override { notFaked(); }
    KVFPic& kvfCells(std::int16_t) override { notFaked(); }
    kvcontrols::KVLabel& lblCells() override { notFaked(); }

    // Shows the edit row's switch: the record keys store the edit first.
    void setEditing(bool editing) { editSwitch_.setVisible(editing); }

    std::vector<std::int16_t> sent;
    std::vector<std::int16_t> workRows;
    bool postindex = false;
    bool rolledOut = false;
    int refreshedCells = 0;

  private:
    kvcontrols::KVButton editSwitch_{this};
    QListWidget list_;
    QScrollBar scroll_;
};

// Rows of Note values (nothing for Null), the first current.
class FakeSource : public search::HitListSource {
  public:
    std::vector<std::optional<std::string>> notes;
    std::size_t row = 0;
    bool edited = false;

    QString RecordSource() const override { return {}; }
    void SetRecordSource(const QString&) override {}
    void Refresh() override {}
    bool ReadOnly() const override { return false; }
    void SetReadOnly(bool) override {}
    QString DatabaseName() const override { return {}; }
    void SetDatabaseName(const QString&) override {}
    dao::Database& Database() override { notFaked(); }
    bool HasRecordset() const override { return true; }
    bool Bof() const override { return notes.empty(); }
    bool Eof() const override { return notes.empty() || row >= notes.size(); }
    std::int32_t RecordCount() override { return static_cast<std::int32_t>(notes.size()); }
    void MoveFirst() override { row = 0; }
    void MoveLast() override { row = notes.size() - 1; }
    void MovePrevious() override { --row; }
    void MoveNext() override { ++row; }
    void Requery() override {}
    std::string Bookmark() const override { return std::to_string(row); }
    void SetBookmark(const std::string& b) override { row = std::stoul(b); }
    dao::Variant Field(std::string_view name) const override {
        if (name == "Note") {
            const auto& note = notes.at(row);
            return note ? dao::Variant(*note) : dao::Variant::null();
        }
        if (name == "Connect") {
            return dao::Variant(static_cast<int>(row + 1));
        }
        notFaked();
    }
    dao::Variant Field(int) const override { notFaked(); }
    void SetField(std::string_view name, const dao::Variant& value) override {
        if (!edited || name != "Note") {
            notFaked();
        }
        notes.at(row) = value.isNull() ? std::nullopt : std::optional(value.toText());
    }
    void Edit() override { edited = true; }
    void Update() override { edited = false; }
    void CancelUpdate() override { edited = false; }
    void Delete() override { notFaked(); }
    dao::Recordset Clone() const override { notFaked(); }
};

class FakeHitlist : public QWidget, public commands::HitlistWindow {
  public:
    FakeHitlist() { forms::registerForm(*this, commands::kHitlistWindow); }
    search::HitListSource& data_Search(std::int16_t Slot) override { return sources[Slot]; }
    commands::HitListGrid& tgrdHitlist(std::int16_t) override { notFaked(); }
    bool SearchOK(std::int16_t Index) override {
        return (Index == 0 || Index == 1) && !sources[Index].notes.empty();
    }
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

    FakeSource sources[2];
};

// The viewer: its values are properties, as the commands set and read them.
class FakeImage : public QWidget, public commands::ImageWindow {
  public:
    FakeImage() {
        forms::registerForm(*this, commands::kImageWindow);
        viewer.setObjectName(QStringLiteral("KVView1"));
        viewer.setParent(this);
        viewer.setProperty("hBmp", 0);
        viewer.setProperty("Orientation", 0);
        viewer.setProperty("MouseMode", 0);
    }
    KVView& KVView1() override { notFaked(); }
    bool CopyMode() const override { return false; }
    void SetCopyMode(bool) override {}
    bool EDOCMode() const override { return edoc; }
    void DoUnload() override {}
    void ReLoadPVF() override {}
    QWidget& cmdRevision(std::int16_t) override { notFaked(); }

    QObject viewer;
    bool edoc = false;
};

} // namespace tvx::test
