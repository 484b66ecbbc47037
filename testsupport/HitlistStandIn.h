#pragma once
// The stand-in for the hit-list window (the hit list it shows and its two
// grids), for the unit tests of the windows and of the DDE topic that use
// it. Its hit list is the program's own (search::HitList): the test's, or
// one of its own on a database of the test (the open archive's, or a small
// one made for the test). It notes the queries run into each list. Its
// grids keep what they are set to.

#include "archive/store/ArchiveStore.h"
#include "commands/windows/HitListGrid.h"
#include "commands/windows/HitlistTools.h"
#include "commands/windows/HitlistWindow.h"
#include "search/HitList.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tvx::test {

// A small archive database for a hit list to run on: table Search
// (Connect, Field1, Note: three records, the second hidden by its note
// "X...") and table Secret. Its path.
QString makeSmallArchiveDatabase(const QString& folder);

// The Connect numbers of a list's result, in order.
QList<int> connectsOf(search::HitList& hitList, std::int16_t list);

class HitListGridStandIn : public commands::HitListGrid {
  public:
    void SetEnabled(bool e) override { enabled = e; }
    void Refresh() override { ++refreshes; }
    std::int32_t SelBookmarksCount() const override {
        return static_cast<std::int32_t>(selected.size());
    }
    std::string SelBookmark(std::int32_t Index) const override {
        return selected.at(static_cast<std::size_t>(Index));
    }
    void RemoveSelBookmark(std::int32_t Index) override {
        selected.erase(selected.begin() + Index);
    }
    std::int16_t Row() const override { return row; }
    void SetRow(std::int16_t r) override { row = r; }
    std::int16_t ColumnCount() const override { return 22; }
    QString ColumnCaption(std::int16_t column) const override;
    void SetColumnCaption(std::int16_t column, const QString& caption) override {
        captions[column] = caption;
    }
    bool ColumnVisible(std::int16_t column) const override;
    void SetColumnVisible(std::int16_t column, bool visible) override {
        visibility[column] = visible;
    }
    void SetColumnSortMark(std::int16_t column, bool marked) override {
        sortMarks[column] = marked;
    }

    bool enabled = true;
    std::vector<std::string> selected;
    std::int16_t row = 0;
    int refreshes = 0;
    std::map<std::int16_t, QString> captions;
    std::map<std::int16_t, bool> visibility;
    std::map<std::int16_t, bool> sortMarks;
};

// The hit-list tools of the context menu: which were asked for, in order.
class HitlistToolsStandIn : public virtual commands::HitlistTools {
  public:
    void exportToFile() override { used.push_back("exportToFile"); }
    void exportToClipboard() override { used.push_back("exportToClipboard"); }
    void sumColumn() override { used.push_back("sumColumn"); }
    void combineRows() override { used.push_back("combineRows"); }
    void selectAll() override { used.push_back("selectAll"); }
    void toggleSelection() override { used.push_back("toggleSelection"); }
    void removeSelection() override { used.push_back("removeSelection"); }
    void chooseFont() override { used.push_back("chooseFont"); }

    std::vector<std::string> used;
};

class HitlistStandIn : public QWidget, public commands::HitlistWindow, public HitlistToolsStandIn {
  public:
    // Shows `hitList` (the one the archive window runs its searches into).
    explicit HitlistStandIn(search::HitList& hitList);
    // Shows a hit list of its own whose lists run on `database` (none: on
    // the file a list is opened on).
    explicit HitlistStandIn(dao::Database database = {});
    // A hit list of its own on the database file `path`.
    explicit HitlistStandIn(const QString& path);
    ~HitlistStandIn() override;

    search::HitList& hitList() override { return *hitList_; }
    commands::HitListGrid& tgrdHitlist(std::int16_t Slot) override;
    bool SearchOK(std::int16_t Index) override;
    void Action(std::int16_t ActionNumber) override { actions.push_back(ActionNumber); }
    void DoUnload() override;
    void SortHitlist(std::int16_t) override {}
    std::int16_t SortColumn() override { return sortColumn; }
    std::int16_t SortColumn(std::int16_t GridColumn) override {
        sortColumn = GridColumn;
        return GridColumn;
    }
    bool Get_ArchivConfig() override { return false; }
    void Save_ColumnSettings() override { ++columnSaves; }
    std::int32_t m_RowCount() const override { return 0; }
    int panData_Height() const override { return 20; }
    QString NormalArchivName() override { return QString(); }

    // The Connect numbers of a list's result, in order.
    QList<int> rows(std::int16_t list) { return connectsOf(*hitList_, list); }
    // The statement a list runs now.
    QString recordSource(std::int16_t list) { return hitList_->data(list).RecordSource(); }

    std::array<HitListGridStandIn, 2> grids;
    std::array<int, 2> runs{};             // queries run into each list
    std::array<QStringList, 2> statements; // every statement run, in order
    std::vector<std::int16_t> actions;     // the action numbers it was sent
    std::int16_t sortColumn = 0;
    int columnSaves = 0;

  private:
    void noteRuns();

    std::unique_ptr<archive::ArchiveStore> ownStore_;
    std::unique_ptr<search::HitList> ownHitList_;
    search::HitList* hitList_ = nullptr;
};

} // namespace tvx::test
