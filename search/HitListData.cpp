/*
 * Holds a database, a record source and the recordset opened from them, and reports changes
 * through signals. Refresh and Requery run the connection setup first, then the query, then
 * newResult, which decides whether a known or running count still fits. Counts come from a
 * background counter or from RecordCount, and are kept under a key of database, query, version
 * marker and change counter. A ticket number ties each background count to the result it was
 * started for.
 */
#include "search/HitListData.h"
#include "services/text/AnsiText.h"

#include "archive/location/VersionFile.h"
#include "archive/store/ArchiveStore.h"

#include "platform/codepage/QtCodePage.h"

#include <filesystem>

namespace tvx::search {

namespace {

// Counts kept per data source: the searches a user goes back and forth
// between.
constexpr std::size_t kCountsKept = 8;

} // namespace

HitListData::HitListData(const archive::ArchiveStore* openArchive, QObject* parent)
    : QObject(parent), openArchive_(openArchive) {
    connect(&counter_, &RowCounter::counted, this, &HitListData::countArrived);
}

HitListData::~HitListData() = default;

// The count state is left alone here, so a caller has to follow with newResult once the next
// recordset is in place or given up.
void HitListData::dropRecordset() {
    if (recordset_.IsOpen()) {
        recordset_.Close();
    }
    recordset_ = dao::Recordset();
}

void HitListData::closeResult() {
    dropRecordset();
    newResult();
}

// A new result. A count on its way is for the one before, unless that one
// was the same query on the unchanged archive: then it counts this result
// too and goes on rather than being started again.
void HitListData::newResult() {
    resultCount_.reset();
    resultKey_.reset();
    std::optional<CountKey> key;
    if (recordset_.IsOpen() && database_.IsOpen()) {
        key = CountKey{};
        key->database = database_.Name().string();
        // The setup key goes in front of the SQL, separated by a line break, because the same
        // statement can find other rows after another setup.
        key->query = setupKey_.isEmpty() ? recordSource_ : setupKey_ + u'\n' + recordSource_;
        key->marker = archive::versionMarkerName(
            QString::fromStdString(database_.Name().parent_path().string()));
        // A count remembered under another change counter does not match, so it is not used for a
        // changed database.
        key->changes = database_.ChangeCounter();
    }
    // Raising the ticket makes a late answer harmless: if count 4 is still on its way when the
    // ticket becomes 5, countArrived drops it.
    if (!(counting_ && key && countingKey_ == key)) {
        counter_.cancelAll();
        counting_ = false;
        countingKey_.reset();
        ++ticket_;
    }
    if (!key) {
        return;
    }
    for (const auto& [kept, rows] : counted_) {
        if (kept == *key) {
            resultCount_ = rows;
        }
    }
    resultKey_ = std::move(key);
}

void HitListData::remember(const CountKey& key, std::int32_t rows) {
    // Removing an equal key first avoids duplicates and moves the entry to the end as the newest.
    // A ninth entry pushes out the one at the front.
    std::erase_if(counted_, [&](const auto& kept) { return kept.first == key; });
    counted_.emplace_back(key, rows);
    if (counted_.size() > kCountsKept) {
        counted_.erase(counted_.begin());
    }
}

std::optional<std::int32_t> HitListData::KnownRecordCount() const {
    // A closed result is known to have 0 rows; an open one without a count gives no value, which
    // is not the same as 0.
    return recordset_.IsOpen() ? resultCount_ : std::optional<std::int32_t>(0);
}

void HitListData::CountInBackground() {
    if (!recordset_.IsOpen() || resultCount_ || counting_) {
        return;
    }
    try {
        // counting_ is set only after the start succeeded, so a failed start can be tried again
        // later.
        counter_.start(dao::RowCount(recordset_), ticket_);
        counting_ = true;
        countingKey_ = resultKey_;
    } catch (const dao::DaoError&) {
        // No count today: the status line keeps the rows read so far.
    }
}

void HitListData::countArrived(quint64 ticket, qint64 rows) {
    if (ticket != ticket_ || !recordset_.IsOpen()) {
        return; // the count of a result that is gone
    }
    counting_ = false;
    countingKey_.reset();
    resultCount_ = static_cast<std::int32_t>(rows);
    if (resultKey_) {
        remember(*resultKey_, *resultCount_);
    }
    emit recordCountKnown();
}

void HitListData::SetDatabaseName(const QString& path) {
    // The recordset belongs to the old database and is closed before that is replaced.
    closeResult();
    databaseName_ = path;
    if (path.isEmpty()) {
        database_ = dao::Database();
        emit resultChanged();
        return;
    }
    std::error_code ec;
    // If the path is the open archive's own file, its connection is shared, and readOnly_ then
    // decides only the recordset type. The error code keeps a missing file from throwing here; the
    // comparison is false and Open deals with the path.
    if (openArchive_ != nullptr && openArchive_->database().IsOpen() &&
        std::filesystem::equivalent(openArchive_->database().Name(), services::filePath(path),
                                    ec)) {
        database_ = openArchive_->database();
    } else {
        dao::OpenOptions options;
        options.readOnly = readOnly_;
        database_ = dao::Database::Open(services::filePath(path), options);
    }
    emit resultChanged();
}

void HitListData::SetDatabase(dao::Database database) {
    closeResult();
    database_ = std::move(database);
    databaseName_ = database_.IsOpen() ? services::pathText(database_.Name()) : QString();
    emit resultChanged();
}

void HitListData::Refresh() {
    if (recordset_.IsOpen()) {
        // The signal goes out while the old recordset is still open, so a listener can still read
        // from it.
        emit validating(ValidateClose);
    }
    // The count on its way, if any, waits for the new result (newResult).
    dropRecordset();
    if (!database_.IsOpen() && openArchive_ != nullptr && openArchive_->IsOpen()) {
        // Without a database of its own the source runs on the open archive.
        database_ = openArchive_->database();
        databaseName_ = services::pathText(database_.Name());
    }
    if (!recordSource_.isEmpty() && database_.IsOpen()) {
        try {
            // The setup runs before the statement is opened because the statement may read from
            // what the setup creates.
            if (setup_) {
                setup_(database_);
            }
            recordset_ = database_.OpenRecordset(codepage::fromQString(recordSource_, codePage()),
                                                 readOnly_ ? dao::RecordsetType::Snapshot
                                                           : dao::RecordsetType::Dynaset);
        } catch (...) {
            // The old recordset is gone already; this also ends a count still running for it
            // before listeners are told.
            closeResult();
            emit resultChanged();
            throw;
        }
    }
    newResult();
    emit resultChanged();
    if (recordset_.IsOpen() && !recordset_.Eof()) {
        emit repositioned();
    }
}

bool HitListData::Bof() const {
    return !recordset_.IsOpen() || recordset_.Bof();
}

bool HitListData::Eof() const {
    return !recordset_.IsOpen() || recordset_.Eof();
}

std::int32_t HitListData::RecordCount() {
    if (!recordset_.IsOpen()) {
        return 0;
    }
    // A known count is returned at once. Otherwise the engine counts during this call, and the
    // number is remembered for the same query.
    if (resultCount_) {
        return *resultCount_;
    }
    resultCount_ = static_cast<std::int32_t>(recordset_.RecordCount());
    if (resultKey_) {
        remember(*resultKey_, *resultCount_);
    }
    return *resultCount_;
}

// Listeners hear of a move before and after it. If the step throws, repositioned is not sent.
template <typename Move> void HitListData::move(std::int16_t action, Move step) {
    emit validating(action);
    step();
    emit repositioned();
}

void HitListData::MoveFirst() {
    move(ValidateMoveFirst, [this] { recordset_.MoveFirst(); });
}

void HitListData::MoveLast() {
    move(ValidateMoveLast, [this] { recordset_.MoveLast(); });
}

void HitListData::MovePrevious() {
    move(ValidateMovePrevious, [this] { recordset_.MovePrevious(); });
}

void HitListData::MoveNext() {
    move(ValidateMoveNext, [this] { recordset_.MoveNext(); });
}

void HitListData::SetConnectionSetup(QString key, std::function<void(dao::Database&)> setup) {
    // Nothing runs yet: the setup is called by the next Refresh or Requery.
    setupKey_ = std::move(key);
    setup_ = std::move(setup);
}

void HitListData::Requery() {
    emit validating(ValidateClose);
    if (setup_ && database_.IsOpen()) {
        setup_(database_);
    }
    recordset_.Requery();
    // The key is built again after the rerun, so on an unchanged database a known count is found
    // again and a running one goes on.
    newResult();
    emit resultChanged();
    if (!recordset_.Eof()) {
        emit repositioned();
    }
}

std::string HitListData::Bookmark() const {
    return recordset_.Bookmark();
}

void HitListData::SetBookmark(const std::string& bookmark) {
    move(ValidateBookmark, [this, &bookmark] { recordset_.SetBookmark(bookmark); });
}

dao::Variant HitListData::Field(std::string_view name) const {
    return recordset_.Value(name);
}

dao::Variant HitListData::Field(int position) const {
    return recordset_.Value(position);
}

void HitListData::SetField(std::string_view name, const dao::Variant& value) {
    recordset_.SetValue(name, value);
}

void HitListData::Edit() {
    recordset_.Edit();
}

void HitListData::Update() {
    // The edit mode is read before Update, which ends it.
    const bool adding = recordset_.EditMode() == dao::EditMode::Add;
    emit validating(adding ? ValidateAddNew : ValidateUpdate);
    recordset_.Update();
    // An added record changes the number of rows, so the result counts as new. An edited one only
    // changes its own row, which is named by its bookmark.
    if (adding) {
        newResult();
        emit resultChanged();
        return;
    }
    emit rowChanged(recordset_.Bookmark());
}

void HitListData::CancelUpdate() {
    recordset_.CancelUpdate();
}

void HitListData::Delete() {
    emit validating(ValidateDelete);
    recordset_.Delete();
    // The old count included the deleted record, so it is settled anew.
    newResult();
    emit resultChanged();
}

dao::Recordset HitListData::Clone() const {
    return recordset_.Clone();
}

} // namespace tvx::search
