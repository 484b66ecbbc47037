#pragma once
// The data source of one list of the hit list (search::HitList owns two):
// the query it runs, the database it runs on and the recordset of Search
// rows with the cursor the hit list reads its current record through. A
// move of that cursor is announced (repositioned), after the row change was
// announced for validation (validating); a new result is announced as such
// (resultChanged), a rewritten row by its bookmark (rowChanged), which the
// list's rows (HitListModel) follow. The windows follow the hit list.

#include "search/HitListSource.h"
#include "search/RowCounter.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::search {

// The data control's validate actions.
enum ValidateAction : std::int16_t {
    ValidateMoveFirst = 1,
    ValidateMovePrevious = 2,
    ValidateMoveNext = 3,
    ValidateMoveLast = 4,
    ValidateAddNew = 5,
    ValidateUpdate = 6,
    ValidateDelete = 7,
    ValidateBookmark = 9,
    ValidateClose = 10,
};

class HitListData : public QObject, public HitListSource {
    Q_OBJECT
  public:
    // openArchive: the program's open archive (none: only the databases
    // the source is given).
    explicit HitListData(const archive::ArchiveStore* openArchive = nullptr,
                         QObject* parent = nullptr);
    ~HitListData() override;

    QString RecordSource() const override { return recordSource_; }
    void SetRecordSource(const QString& sql) override { recordSource_ = sql; }
    // What the record source needs of its connection before it runs (a
    // temporary view it reads): done on the connection each time the source
    // runs, anew or again. `key` tells one setup from another, so a count
    // kept for the same statement under another setup is not taken for it.
    // None: the source needs nothing.
    void SetConnectionSetup(QString key, std::function<void(dao::Database&)> setup);
    // Runs the record source (an empty one closes the result). A query the
    // engine refuses raises its dao::DaoError; the source then has no result.
    void Refresh() override;
    bool ReadOnly() const override { return readOnly_; }
    void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }
    QString DatabaseName() const override { return databaseName_; }
    // The open archive's own connection is used when the path names it.
    void SetDatabaseName(const QString& path) override;
    // Runs the queries on an open database (the archive's).
    void SetDatabase(dao::Database database);
    dao::Database& Database() override { return database_; }

    bool HasRecordset() const override { return recordset_.IsOpen(); }
    bool Bof() const override;
    bool Eof() const override;
    // The rows of the whole result (counted by the engine, not by what any
    // grid has read so far); counted here and now unless already known.
    std::int32_t RecordCount() override;
    // The rows of the whole result when they are known without counting:
    // counted before for the same query on the unchanged archive (its change
    // marker and the database file the same), or by a count off this thread
    // that has arrived. Nothing while no count has come in.
    std::optional<std::int32_t> KnownRecordCount() const;
    // Counts the result on a thread of its own unless its count is known or
    // on its way; recordCountKnown follows on this thread when it arrives.
    // Running the same query again on the unchanged archive keeps the count
    // on its way: it is not started twice.
    void CountInBackground();
    void MoveFirst() override;
    void MoveLast() override;
    void MovePrevious() override;
    void MoveNext() override;
    void Requery() override;
    std::string Bookmark() const override;
    void SetBookmark(const std::string& bookmark) override;
    dao::Variant Field(std::string_view name) const override;
    dao::Variant Field(int position) const override;
    void SetField(std::string_view name, const dao::Variant& value) override;
    void Edit() override;
    void Update() override;
    void CancelUpdate() override;
    void Delete() override;
    dao::Recordset Clone() const override;

    // The recordset itself (for code of this layer that reads it).
    dao::Recordset& recordset() { return recordset_; }
    int codePage() const { return 1252; }

  signals:
    void validating(std::int16_t action);
    void repositioned();
    void resultChanged();
    void rowChanged(const std::string& bookmark);
    void recordCountKnown();

  private:
    // What a count holds for: the query on a database as it was when the
    // result was read.
    struct CountKey {
        std::string database;
        QString query;
        QString marker;
        std::uint32_t changes = 0;
        bool operator==(const CountKey&) const = default;
    };
    // Closes the recordset and leaves the count to the next newResult.
    void dropRecordset();
    void newResult();
    void remember(const CountKey& key, std::int32_t rows);
    void countArrived(quint64 ticket, qint64 rows);

    template <typename Move> void move(std::int16_t action, Move step);
    void closeResult();

    const archive::ArchiveStore* openArchive_;
    QString recordSource_;
    QString setupKey_;
    std::function<void(dao::Database&)> setup_;
    QString databaseName_;
    bool readOnly_ = false;
    dao::Database database_;
    dao::Recordset recordset_;

    std::optional<CountKey> resultKey_;
    std::optional<std::int32_t> resultCount_;
    std::vector<std::pair<CountKey, std::int32_t>> counted_; // most recent last
    RowCounter counter_;
    quint64 ticket_ = 0;
    bool counting_ = false;
    std::optional<CountKey> countingKey_; // what the count on its way counts
};

} // namespace tvx::search
