#pragma once
// The rows of a hit list as a table model for its grid. The rows are read
// from the data source's result through a cursor of the model's own, in
// batches as the grid asks for more (canFetchMore/fetchMore), so a result of
// a million rows opens as fast as one of fifty. The rows keep the order in
// which they were read: every row read so far keeps its bookmark at its
// place, so a record written meanwhile (a new customer name in a list
// sorted by customer) stays where the user met it until the query runs
// again. Only a few batches of row values are kept; a batch that was let go
// is read again row by row from its bookmarks when the grid shows it again,
// so memory stays flat however far the user scrolls (a bookmark is a number
// of eight bytes). Reading rows never moves the data source's cursor.

#include "search/HitListColumns.h"
#include "search/HitListData.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tvx::search {

class HitListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kBatchRows = 50;
    static constexpr int kKeptBatches = 8;

    HitListModel(HitListData& data, bool personal, QObject* parent = nullptr);

    // Rows read so far; columns of the grid.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void setCaption(int column, const QString& caption);
    QString caption(int column) const;
    void setSortMark(int column, bool marked);
    bool sortMark(int column) const;

    // The bookmark of a row read so far ("" for none); the row of a
    // bookmark, reading on until it is reached (-1 when it is not in the
    // result).
    std::string bookmarkOfRow(int row) const;
    int rowOfBookmark(const std::string& bookmark);
    // Reads a row written through another cursor again, at its place.
    void rereadRow(const std::string& bookmark);
    // Reads every row up to `row` (its batch included).
    void fetchUpTo(int row);
    // The raw value of a cell's field (Null for computed columns).
    dao::Variant value(int row, int column) const;
    // Every row of the result has been read (rowCount is the whole count).
    bool allRowsRead() const { return atEnd_; }
    // Batches of row values held now (at most kKeptBatches).
    std::size_t batchesHeld() const { return batches_.size(); }
    // The text a cell shows.
    QString cellText(int row, int column) const;

  private:
    struct RowValues {
        std::string bookmark;
        std::vector<dao::Variant> values; // one per column
    };
    struct Batch {
        std::vector<RowValues> rows;
        std::uint64_t lastUse = 0;
    };

    void resetResult();
    void appendKey(const std::string& bookmark);
    int rowOfHeldKey(const std::string& bookmark) const;
    RowValues readRow(const dao::Recordset& rs) const;
    const RowValues* rowAt(int row) const;
    // The value held for a cell (nullptr outside the rows read).
    const dao::Variant* valueAt(int row, int column) const;
    const Batch& batch(int index) const;
    void keepBatch(int index, Batch batch) const;
    void resolveFields();

    HitListData& data_;
    std::vector<ColumnSpec> columns_;
    QStringList captions_;
    std::vector<bool> marks_;
    std::vector<int> fieldOf_; // recordset field index per column, -1 none

    int fetched_ = 0;
    bool atEnd_ = true;
    dao::Recordset reader_;
    mutable dao::Recordset seeker_;
    // The bookmark of every row read so far, in the order read: numbers
    // while every bookmark is one, else the texts.
    std::vector<std::int64_t> numberKeys_;
    std::vector<std::string> textKeys_;
    bool textBookmarks_ = false;
    mutable std::map<int, Batch> batches_;
    mutable std::uint64_t useCount_ = 0;
};

} // namespace tvx::search
