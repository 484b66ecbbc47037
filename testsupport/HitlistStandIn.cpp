#include "testsupport/HitlistStandIn.h"

#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
#include "commands/windows/RecordNavigator.h"
#include "services/state/ProgramState.h"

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

HitListSourceStandIn::HitListSourceStandIn(std::int16_t slot) {
    QObject::connect(this, &search::HitListData::repositioned, this, [slot] {
        if (auto* navigator =
                commands::findWindow<commands::RecordNavigator>(commands::kArchiveWindow)) {
            navigator->data_search_Reposition(slot);
        }
    });
}

void HitListSourceStandIn::Refresh() {
    ++refreshes;
    sources << RecordSource();
    search::HitListData::Refresh();
}

QList<int> HitListSourceStandIn::rows() const {
    QList<int> connects;
    if (!HasRecordset() || (Bof() && Eof())) {
        return connects;
    }
    dao::Recordset all = Clone();
    for (all.MoveFirst(); !all.Eof(); all.MoveNext()) {
        connects.append(all.Value("Connect").toLong());
    }
    return connects;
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
            source.SetDatabase(database);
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
