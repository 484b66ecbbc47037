/*
 * Stands in for the hit-list window on top of a real search::HitList, either borrowed from the
 * test or owned together with a store. Construction registers the window by name and connects to
 * the list's ran signal, which fills the counters and statements a test reads. A helper makes a
 * three-record database for such a list, and another reads a list's result back.
 */
#include "testsupport/HitlistStandIn.h"

#include "commands/WindowNames.h"
#include "commands/windows/FindWindow.h"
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
    // Closed before the path is handed out, so the caller opens the file on a connection of its
    // own.
    db.Close();
    return file;
}

QList<int> connectsOf(search::HitList& hitList, std::int16_t list) {
    QList<int> connects;
    if (!hitList.hasRows(list)) {
        return connects;
    }
    // Walking a clone leaves the list's own current row where it was.
    dao::Recordset all = hitList.data(list).Clone();
    for (all.MoveFirst(); !all.Eof(); all.MoveNext()) {
        connects.append(all.Value("Connect").toLong());
    }
    return connects;
}

QString HitListGridStandIn::ColumnCaption(std::int16_t column) const {
    const auto it = captions.find(column);
    return it == captions.end() ? QString() : it->second;
}

// A column nobody has set counts as visible, while an unset caption is empty.
bool HitListGridStandIn::ColumnVisible(std::int16_t column) const {
    const auto it = visibility.find(column);
    return it == visibility.end() || it->second;
}

HitlistStandIn::HitlistStandIn(search::HitList& hitList) : hitList_(&hitList) {
    forms::registerForm(*this, commands::kHitlistWindow);
    noteRuns();
}

// The store is declared before the hit list that refers to it, so it is built first and destroyed
// last. A database that is not open leaves both lists unopened.
HitlistStandIn::HitlistStandIn(dao::Database database)
    : ownStore_(std::make_unique<archive::ArchiveStore>()),
      ownHitList_(std::make_unique<search::HitList>(*ownStore_)), hitList_(ownHitList_.get()) {
    forms::registerForm(*this, commands::kHitlistWindow);
    if (database.IsOpen()) {
        for (std::int16_t list = 0; list < 2; ++list) {
            hitList_->openOn(list, database);
        }
    }
    noteRuns();
}

// The delegated constructor has already connected noteRuns, so a run signalled while these lists
// open would be noted; in the database constructor the connecting comes after the opening.
HitlistStandIn::HitlistStandIn(const QString& path) : HitlistStandIn() {
    for (std::int16_t list = 0; list < 2; ++list) {
        hitList_->openOn(list, path, false);
    }
}

void HitlistStandIn::noteRuns() {
    QObject::connect(hitList_, &search::HitList::ran, this, [this](std::int16_t list) {
        const auto at = static_cast<std::size_t>(list == 1 ? 1 : 0);
        ++runs[at];
        statements[at] << hitList_->data(list).RecordSource();
    });
}

// The program state outlives the window, so the flag is cleared for whatever runs next.
HitlistStandIn::~HitlistStandIn() {
    services::programState().HitlistShown = false;
}

commands::HitListGrid& HitlistStandIn::tgrdHitlist(std::int16_t Slot) {
    // A slot other than 0 or 1 throws out_of_range; a negative one turns into a huge index and
    // throws too.
    return grids.at(static_cast<std::size_t>(Slot));
}

bool HitlistStandIn::SearchOK(std::int16_t Index) {
    if (Index < 0 || Index > 1) {
        return false;
    }
    return hitList_->hasRows(Index);
}

void HitlistStandIn::DoUnload() {
    forms::unloadForm(this);
}

} // namespace tvx::test
