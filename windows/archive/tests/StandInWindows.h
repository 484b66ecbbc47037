#pragma once
// Stand-ins for the windows the archive window drives (hit list, image
// window, thumbnail window), built on their contracts as small as the
// tests need: the hit list's data source runs its query on the open
// archive and reports every move of its current row to the archive window,
// as the hit-list window does; the viewer and the thumbnail list record
// what they are given.

#include "commands/windows/HitListGrid.h"
#include "commands/windows/HitlistWindow.h"
#include "commands/windows/ImageWindow.h"
#include "commands/windows/ThumbnailWindow.h"
#include "search/HitListSource.h"

#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::test {

class StandInSource : public search::HitListSource {
  public:
    StandInSource(archive::ArchiveStore& store, std::int16_t slot) : store_(store), slot_(slot) {}
    QString RecordSource() const override { return source_; }
    void SetRecordSource(const QString& sql) override { source_ = sql; }
    void Refresh() override;
    bool ReadOnly() const override { return readOnly_; }
    void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }
    QString DatabaseName() const override { return databaseName_; }
    void SetDatabaseName(const QString& path) override;
    dao::Database& Database() override;
    bool HasRecordset() const override { return rs_.IsOpen(); }
    bool Bof() const override { return rs_.Bof(); }
    bool Eof() const override { return rs_.Eof(); }
    std::int32_t RecordCount() override;
    void MoveFirst() override;
    void MoveLast() override;
    void MovePrevious() override;
    void MoveNext() override;
    void Requery() override;
    std::string Bookmark() const override { return rs_.Bookmark(); }
    void SetBookmark(const std::string& bookmark) override;
    dao::Variant Field(std::string_view name) const override { return rs_.Value(name); }
    dao::Variant Field(int position) const override { return rs_.Fields(position).Value(); }
    void SetField(std::string_view name, const dao::Variant& value) override {
        rs_.SetValue(name, value);
    }
    void Edit() override { rs_.Edit(); }
    void Update() override { rs_.Update(); }
    void CancelUpdate() override { rs_.CancelUpdate(); }
    void Delete() override { rs_.Delete(); }
    dao::Recordset Clone() const override { return rs_.Clone(); }

    int refreshes = 0;
    QStringList sources; // every record source run, in order

  private:
    void moved();
    archive::ArchiveStore& store_;
    std::int16_t slot_;
    QString source_;
    QString databaseName_;
    bool readOnly_ = false;
    dao::Recordset rs_;
};

class StandInGrid : public commands::HitListGrid {
  public:
    StandInGrid() : widget_(std::make_unique<QWidget>()) {}
    QWidget& widget() override { return *widget_; }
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

    std::vector<std::string> selected;
    std::int16_t row = 0;
    int refreshes = 0;
    std::map<std::int16_t, QString> captions;
    std::map<std::int16_t, bool> visibility;
    std::map<std::int16_t, bool> sortMarks;

  private:
    std::unique_ptr<QWidget> widget_;
};

class StandInHitlist : public QWidget, public commands::HitlistWindow {
  public:
    explicit StandInHitlist(archive::ArchiveStore& store);
    ~StandInHitlist() override;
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

    std::array<StandInSource, 2> sources;
    std::array<StandInGrid, 2> grids;
    std::vector<std::int16_t> actions;
    std::int16_t sortColumn = 0;
    int columnSaves = 0;
};

// The image window around a real viewer control.
class StandInImage : public QWidget, public commands::ImageWindow {
  public:
    StandInImage();
    KVView& KVView1() override { return *viewer_; }
    bool CopyMode() const override { return false; }
    void SetCopyMode(bool) override {}
    bool EDOCMode() const override { return false; }
    void DoUnload() override;
    void ReLoadPVF() override {}
    QWidget& cmdRevision(std::int16_t Index) override { return *revision_.at(Index); }

  private:
    KVView* viewer_;
    std::array<QPushButton*, 2> revision_{};
};

// The thumbnail window around a real thumbnail list.
class StandInThumbnails : public QWidget, public commands::ThumbnailWindow {
  public:
    StandInThumbnails();
    KVFPic& KVFPic1() override { return *list_; }
    void Action(std::int16_t) override {}
    void Get_Config() override {}
    void Save_Config() override {}

  private:
    KVFPic* list_;
};

// Registers the stand-ins' makers under the windows' names; the hit list
// runs its queries on `store`'s archive.
void registerStandInWindows(archive::ArchiveStore& store);

} // namespace tvx::test
