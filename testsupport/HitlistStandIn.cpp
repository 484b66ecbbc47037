#include "testsupport/HitlistStandIn.h"

#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/RecordNavigator.h"
#include "services/state/ProgramState.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/forms/FormRegistry.h"

#include <QFile>

#include <sqlite3.h>

#include <stdexcept>

namespace tvx::test {

QString makeSmallArchiveDatabase(const QString& folder) {
    const QString file = folder + QStringLiteral("/QBXDATA.mdb");
    dao::Database db =
        dao::Database::Create(std::filesystem::path(QFile::encodeName(file).toStdString()));
    const char* schema =
        "CREATE TABLE Search (Connect INTEGER PRIMARY KEY, Field1 TEXT, Note TEXT);"
        "INSERT INTO Search VALUES (1, 'Invoice 1', NULL);"
        "INSERT INTO Search VALUES (2, 'Invoice 2', 'X hidden');"
        "INSERT INTO Search VALUES (3, 'Order 3', 'seen');"
        "CREATE TABLE Secret (Connect INTEGER, Word TEXT);"
        "INSERT INTO Secret VALUES (1, 'kept');";
    if (sqlite3_exec(db.NativeHandle(), schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db.NativeHandle()));
    }
    db.Close();
    return file;
}

void HitListSourceStandIn::useDatabase(dao::Database database) {
    database_ = std::move(database);
    databaseName_ =
        database_.IsOpen() ? QString::fromStdString(database_.Name().string()) : QString();
}

void HitListSourceStandIn::SetDatabaseName(const QString& path) {
    if (path.isEmpty()) {
        rs_.Close();
    } else if (!database_.IsOpen() || path != databaseName_) {
        database_ =
            dao::Database::Open(std::filesystem::path(QFile::encodeName(path).toStdString()));
    }
    databaseName_ = path;
}

void HitListSourceStandIn::Refresh() {
    ++refreshes;
    sources << source_;
    rs_.Close();
    if (source_.isEmpty()) {
        return; // an empty record source closes the result
    }
    rs_ = database_.OpenRecordset(codepage::fromQString(source_, 1252));
    moved();
}

std::int32_t HitListSourceStandIn::RecordCount() {
    return rs_.IsOpen() ? static_cast<std::int32_t>(rs_.RecordCount()) : 0;
}

void HitListSourceStandIn::MoveFirst() {
    rs_.MoveFirst();
    moved();
}
void HitListSourceStandIn::MoveLast() {
    rs_.MoveLast();
    moved();
}
void HitListSourceStandIn::MovePrevious() {
    rs_.MovePrevious();
    moved();
}
void HitListSourceStandIn::MoveNext() {
    rs_.MoveNext();
    moved();
}
void HitListSourceStandIn::Requery() {
    rs_.Requery();
    moved();
}
void HitListSourceStandIn::SetBookmark(const std::string& bookmark) {
    rs_.SetBookmark(bookmark);
    moved();
}

QList<int> HitListSourceStandIn::rows() const {
    QList<int> connects;
    if (!rs_.IsOpen() || (rs_.Bof() && rs_.Eof())) {
        return connects;
    }
    dao::Recordset all = rs_.Clone();
    for (all.MoveFirst(); !all.Eof(); all.MoveNext()) {
        connects.append(all.Value("Connect").toLong());
    }
    return connects;
}

// The data source's contract: a move of the current row reaches the archive
// window, which shows that record.
void HitListSourceStandIn::moved() {
    if (auto* navigator =
            commands::findWindow<commands::RecordNavigator>(commands::kArchiveWindow)) {
        navigator->data_search_Reposition(slot_);
    }
}

QString HitListGridStandIn::ColumnCaption(std::int16_t column) const {
    const auto it = captions.find(column);
    return it == captions.end() ? QString() : it->second;
}

bool HitListGridStandIn::ColumnVisible(std::int16_t column) const {
    const auto it = visibility.find(column);
    return it == visibility.end() || it->second;
}

HitlistStandIn::HitlistStandIn(dao::Database database) {
    forms::registerForm(*this, commands::kHitlistWindow);
    if (database.IsOpen()) {
        for (HitListSourceStandIn& source : sources) {
            source.useDatabase(database);
        }
    }
}

HitlistStandIn::HitlistStandIn(const QString& path) : HitlistStandIn() {
    for (HitListSourceStandIn& source : sources) {
        source.SetDatabaseName(path);
    }
}

HitlistStandIn::~HitlistStandIn() {
    services::programState().HitlistShown = false;
}

search::HitListSource& HitlistStandIn::data_Search(std::int16_t Slot) {
    return sources.at(static_cast<std::size_t>(Slot));
}

commands::HitListGrid& HitlistStandIn::tgrdHitlist(std::int16_t Slot) {
    return grids.at(static_cast<std::size_t>(Slot));
}

bool HitlistStandIn::SearchOK(std::int16_t Index) {
    if (Index < 0 || Index > 1) {
        return false;
    }
    HitListSourceStandIn& s = sources.at(static_cast<std::size_t>(Index));
    try {
        return s.HasRecordset() && s.RecordCount() > 0;
    } catch (const dao::DaoError&) {
        return false; // as the hit list: no usable result
    }
}

void HitlistStandIn::DoUnload() {
    forms::unloadForm(this);
}

} // namespace tvx::test
