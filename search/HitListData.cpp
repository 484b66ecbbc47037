#include "search/HitListData.h"
#include "services/text/AnsiText.h"

#include "archive/store/ArchiveStore.h"

#include "platform/codepage/QtCodePage.h"

#include <filesystem>

namespace tvx::search {

HitListData::HitListData(const archive::ArchiveStore* openArchive, QObject* parent)
    : QObject(parent), openArchive_(openArchive) {}

HitListData::~HitListData() = default;

void HitListData::closeResult() {
    if (recordset_.IsOpen()) {
        recordset_.Close();
    }
    recordset_ = dao::Recordset();
}

void HitListData::SetDatabaseName(const QString& path) {
    closeResult();
    databaseName_ = path;
    if (path.isEmpty()) {
        database_ = dao::Database();
        emit resultChanged();
        return;
    }
    std::error_code ec;
    if (openArchive_ != nullptr && openArchive_->ArchiveDatabase.IsOpen() &&
        std::filesystem::equivalent(openArchive_->ArchiveDatabase.Name(), services::filePath(path),
                                    ec)) {
        database_ = openArchive_->ArchiveDatabase;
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
        emit validating(ValidateClose);
    }
    closeResult();
    if (!database_.IsOpen() && openArchive_ != nullptr && openArchive_->IsOpen()) {
        // Without a database of its own the source runs on the open archive.
        database_ = openArchive_->ArchiveDatabase;
        databaseName_ = services::pathText(database_.Name());
    }
    if (!recordSource_.isEmpty() && database_.IsOpen()) {
        try {
            recordset_ = database_.OpenRecordset(codepage::fromQString(recordSource_, codePage()),
                                                 readOnly_ ? dao::RecordsetType::Snapshot
                                                           : dao::RecordsetType::Dynaset);
        } catch (...) {
            closeResult();
            emit resultChanged();
            throw;
        }
    }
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
    return static_cast<std::int32_t>(recordset_.RecordCount());
}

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

void HitListData::Requery() {
    emit validating(ValidateClose);
    recordset_.Requery();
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
    return recordset_.Fields(position).Value();
}

void HitListData::SetField(std::string_view name, const dao::Variant& value) {
    recordset_.SetValue(name, value);
}

void HitListData::Edit() {
    recordset_.Edit();
}

void HitListData::Update() {
    const bool adding = recordset_.EditMode() == dao::EditMode::Add;
    emit validating(adding ? ValidateAddNew : ValidateUpdate);
    recordset_.Update();
    if (adding) {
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
    emit resultChanged();
}

dao::Recordset HitListData::Clone() const {
    return recordset_.Clone();
}

} // namespace tvx::search
