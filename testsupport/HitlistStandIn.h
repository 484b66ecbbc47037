#pragma once
// The stand-in for the hit-list window (its two data sources and grids),
// for the unit tests of the windows and of the DDE topic that use it. Its
// data sources are the program's own (search::HitListData) on a database of
// the test (the open archive's, or a small one made for the test); as the
// hit-list window does, it hands every move of their current row to the
// archive window's record navigator. Its grids keep what they are set to.

#include "commands/windows/HitListGrid.h"
#include "commands/windows/HitlistTools.h"
#include "commands/windows/HitlistWindow.h"
#include "search/HitListData.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace tvx::test {

// A small archive database for a hit list to run on: table Search
// (Connect, Field1, Note: three records, the second hidden by its note
// "X...") and table Secret. Its path.
QString makeSmallArchiveDatabase(const QString& folder);

// One hit list's data source, which notes the queries it ran.
class HitListSourceStandIn : public search::HitListData {
  public:
    // The source of slot `slot` (0 or 1).
    explicit HitListSourceStandIn(std::int16_t slot);
    void Refresh() override;

    // The Connect numbers of the result's rows, in order.
    QList<int> rows() const;

    int refreshes = 0;
    QStringList sources; // every record source run, in order
};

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
    // Both data sources run on `database` (none: on the file their
    // database name names, once set).
    explicit HitlistStandIn(dao::Database database = {});
    // Both data sources run on the database file `path`.
    explicit HitlistStandIn(const QString& path);
    ~HitlistStandIn() override;

    search::HitListSource& data_Search(std::int16_t Slot) override;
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

    std::array<HitListSourceStandIn, 2> sources{HitListSourceStandIn(0), HitListSourceStandIn(1)};
    std::array<HitListGridStandIn, 2> grids;
    std::vector<std::int16_t> actions; // the action numbers it was sent
    std::int16_t sortColumn = 0;
    int columnSaves = 0;
};

} // namespace tvx::test
