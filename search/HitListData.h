#pragma once
// The data source of one hit list: the query it runs, the database it runs
// on and the recordset of Search rows with its current row. Every move of
// the current row made through it is announced (repositioned), after the
// row change was announced for validation (validating); a new result is
// announced as such (resultChanged), a rewritten row by its bookmark
// (rowChanged). The hit-list grid and the archive window follow these.

#include "search/HitListSource.h"

#include <QObject>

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
    // grid has read so far).
    std::int32_t RecordCount() override;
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

  private:
    template <typename Move> void move(std::int16_t action, Move step);
    void closeResult();

    const archive::ArchiveStore* openArchive_;
    QString recordSource_;
    QString databaseName_;
    bool readOnly_ = false;
    dao::Database database_;
    dao::Recordset recordset_;
};

} // namespace tvx::search
