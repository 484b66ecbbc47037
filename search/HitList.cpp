/*
 * Keeps two query results side by side, with a current row for each, and turns runs, sorts and
 * moves into signals. A query goes through run, which hands the SQL to the list's data source,
 * refreshes it and settles on row 0. Moves by row, bookmark or Connect number end in moveTo, which
 * positions the cursor and stores row and connect together. Both go back to -1 and 0 when a result
 * is replaced or dropped. currentChanged is emitted for the active list only, while rowsChanged
 * carries the index of either list.
 */
#include "search/HitList.h"

#include "search/VisibleRows.h"

#include "platform/dao/DaoError.h"

#include <limits>

namespace tvx::search {

HitList::HitList(const archive::ArchiveStore& openArchive, QObject* parent)
    : QObject(parent), openArchive_(openArchive) {
    for (std::int16_t index = 0; index < 2; ++index) {
        List& l = lists_[static_cast<std::size_t>(index)];
        l.data = std::make_unique<HitListData>(&openArchive_);
        // The model is built on *l.data, so the data source has to exist first. List declares rows
        // after data, so the model is also destroyed before it.
        l.rows = std::make_unique<HitListModel>(*l.data, index == kPersonal);
    }
}

HitList::~HitList() = default;

HitList::List& HitList::list(std::int16_t index) {
    // An index other than 1 falls back to the normal list, so the array is not read out of range:
    // list(7) gives lists_[0].
    return lists_[index == kPersonal ? 1U : 0U];
}

const HitList::List& HitList::list(std::int16_t index) const {
    return lists_[index == kPersonal ? 1U : 0U];
}

void HitList::setActive(std::int16_t index, const QObject* origin, bool announceCurrent) {
    // The same fallback as in list() keeps active_ at 0 or 1.
    const std::int16_t wanted = index == kPersonal ? kPersonal : kNormal;
    if (wanted == active_) {
        return;
    }
    // active_ changes before the signals go out, so a slot that asks for current() already gets
    // the record of the new list.
    active_ = wanted;
    emit activeChanged(active_);
    if (announceCurrent) {
        announce(active_, origin);
    }
}

void HitList::openOn(std::int16_t index, const QString& databasePath, bool readOnly) {
    List& l = list(index);
    l.query.reset();
    // SetDatabaseName opens the file with the read-only setting in force at that moment, so the
    // setting has to come first.
    l.data->SetReadOnly(readOnly);
    l.data->SetDatabaseName(databasePath);
    resultGone(index);
}

void HitList::openOn(std::int16_t index, dao::Database database) {
    List& l = list(index);
    l.query.reset();
    l.data->SetDatabase(std::move(database));
    resultGone(index);
}

void HitList::close() {
    for (std::int16_t index = 0; index < 2; ++index) {
        List& l = list(index);
        l.query.reset();
        // With an empty record source a later Refresh opens no result, even if it picks up the
        // open archive's database again.
        l.data->SetRecordSource(QString());
        l.data->SetConnectionSetup({}, {});
        try {
            l.data->SetDatabaseName(QString());
        } catch (const dao::DaoError&) {
            // Closing a list that cannot be read any more closes it all the
            // same: it holds nothing to show.
        }
        resultGone(index);
    }
    // The switch comes after the loop so that its announcement reports Connect 0 from an emptied
    // list.
    setActive(kNormal);
}

void HitList::resultGone(std::int16_t index) {
    List& l = list(index);
    // Row and Connect are reset before the signals, so slots cannot read a position in a result
    // that is gone.
    l.row = -1;
    l.connect = 0;
    emit rowsChanged(index);
    announce(index, nullptr);
}

QString HitList::databaseName(std::int16_t index) const {
    return list(index).data->DatabaseName();
}

dao::Database& HitList::database(std::int16_t index) {
    return list(index).data->Database();
}

const std::optional<Query>& HitList::query(std::int16_t index) const {
    return list(index).query;
}

HitListModel& HitList::rows(std::int16_t index) {
    return *list(index).rows;
}

HitListData& HitList::data(std::int16_t index) {
    return *list(index).data;
}

bool HitList::hasRows(std::int16_t index) const {
    const HitListData& d = *list(index).data;
    try {
        // Only an empty result is at Bof and Eof at once. A cursor that ran past the last row is
        // at Eof alone, and the list still has rows.
        return d.HasRecordset() && !(d.Bof() && d.Eof());
    } catch (const std::exception&) {
        return false;
    }
}

std::int32_t HitList::count(std::int16_t index) {
    return hasRows(index) ? list(index).data->RecordCount() : 0;
}

void HitList::run(const Query& query, const QObject* origin) {
    run(active_, query, origin);
}

void HitList::run(std::int16_t index, const Query& query, const QObject* origin) {
    List& l = list(index);
    // The query is stored before anything can fail, which is what lets sort work after a refused
    // statement.
    l.query = query;
    l.row = -1;
    l.connect = 0;
    try {
        l.data->SetRecordSource(query.sql());
        // The level is part of the setup key because counts are remembered by key and SQL
        // together: the same statement at levels 1 and 2 may find different rows and must not
        // share a count.
        if (const std::optional<std::int16_t> level = query.visibleRowsLevel()) {
            // Another program's statement reads the rows the user may see
            // through a view that must stand on the list's connection.
            l.data->SetConnectionSetup(
                QStringLiteral("visible rows of level %1").arg(*level),
                [level = *level](dao::Database& db) { prepareVisibleRows(db, level); });
        } else {
            // A setup left from the previous query would be run again before this one and would
            // enter its count key.
            l.data->SetConnectionSetup({}, {});
        }
        l.data->Refresh();
    } catch (...) {
        // Listeners get the same signals as after a success, so they drop the old rows; the
        // announcement carries Connect 0.
        emit ran(index);
        emit rowsChanged(index);
        announce(index, origin);
        throw;
    }
    emit ran(index);
    // The first row is made current before rowsChanged, so a slot that asks for currentRow() there
    // gets 0 and not -1.
    startOnFirstRow(index);
    emit rowsChanged(index);
    announce(index, origin);
}

bool HitList::sort(const Order& order, const QObject* origin) {
    List& l = list(active_);
    if (!l.query) {
        return false;
    }
    // The order is set on a copy; run then stores it as the list's query.
    Query query = *l.query;
    query.orderBy(order);
    run(active_, query, origin);
    return true;
}

void HitList::requery(const QObject* origin, std::int32_t connect) {
    requery(active_, origin, connect);
}

void HitList::requery(std::int16_t index, const QObject* origin, std::int32_t connect) {
    List& l = list(index);
    // The record to stay on is read now because startOnFirstRow overwrites l.connect.
    const std::int32_t stay = connect != 0 ? connect : l.connect;
    if (!l.data->HasRecordset()) {
        return;
    }
    l.data->Requery();
    startOnFirstRow(index);
    emit rowsChanged(index);
    // With rows 12, 57, 80 and stay 57, l.connect is 12 here, so the bookmark of 57 is looked up
    // and row 1 becomes current. If 57 were the first row, no search would be needed and the
    // announcement at the end would do.
    if (stay != 0 && l.connect != stay) {
        if (const std::optional<std::string> bookmark = bookmarkOf(index, stay)) {
            const int row = l.rows->rowOfBookmark(*bookmark);
            if (row >= 0) {
                moveTo(index, row, origin, true);
                return; // announced
            }
        }
    }
    announce(index, origin);
}

std::optional<std::string> HitList::bookmarkOf(std::int16_t index, std::int32_t connect) const {
    try {
        // The search runs on a clone, so the list's own cursor keeps its place. A result without a
        // Connect field raises an error and counts as not found.
        dao::Recordset rows = list(index).data->Clone();
        rows.FindFirst("Connect = " + std::to_string(connect));
        if (rows.NoMatch()) {
            return std::nullopt;
        }
        return rows.Bookmark();
    } catch (const dao::DaoError&) {
        return std::nullopt;
    }
}

void HitList::rowSaved(std::int32_t connect) {
    List& l = list(active_);
    if (!hasRows(active_)) {
        return;
    }
    std::string bookmark;
    // The current record's bookmark is known from its row; another record has to be searched for
    // by Connect, and one outside the result has no row to read again.
    if (l.row >= 0 && l.connect == connect) {
        bookmark = l.rows->bookmarkOfRow(l.row);
        try {
            // The cursor reads the current row as it is now.
            l.data->recordset().SetBookmark(bookmark);
        } catch (const dao::DaoError&) {
            return; // the row went away: it keeps its place until the next query
        }
    } else if (const std::optional<std::string> found = bookmarkOf(active_, connect)) {
        bookmark = *found;
    } else {
        return;
    }
    l.rows->rereadRow(bookmark);
}

void HitList::startOnFirstRow(std::int16_t index) {
    List& l = list(index);
    l.row = -1;
    l.connect = 0;
    if (!hasRows(index)) {
        return;
    }
    l.rows->fetchUpTo(0);
    if (l.rows->rowCount() == 0) {
        return;
    }
    l.row = 0;
    try {
        // The cursor is not positioned here: this relies on it standing on the first record after
        // the query ran.
        l.connect = l.data->Field("Connect").toLong();
    } catch (const dao::DaoError&) {
        l.connect = 0; // a result without Connect: rows to look at only
    }
}

std::int32_t HitList::current(std::int16_t index) const {
    return list(index).connect;
}

int HitList::currentRow(std::int16_t index) const {
    return list(index).row;
}

std::string HitList::currentBookmark() const {
    const List& l = list(active_);
    return l.row < 0 ? std::string() : l.rows->bookmarkOfRow(l.row);
}

dao::Variant HitList::field(std::string_view name) const {
    const List& l = list(active_);
    // The check is on l.row and not on the cursor, which may stand on a record while the list has
    // no current one.
    if (l.row < 0) {
        throw dao::DaoError(3021, "No current record.");
    }
    return l.data->Field(name);
}

dao::Variant HitList::field(int position) const {
    const List& l = list(active_);
    if (l.row < 0) {
        throw dao::DaoError(3021, "No current record.");
    }
    return l.data->Field(position);
}

HitList::Step HitList::moveTo(std::int16_t index, int row, const QObject* origin,
                              bool announceSame) {
    List& l = list(index);
    if (!hasRows(index)) {
        return Step::NoRows;
    }
    // rowCount covers only the rows read so far, so they are fetched before the range check. With
    // 100 of 250 rows read, row 120 would otherwise be taken for the end.
    l.rows->fetchUpTo(row);
    // A move out of range changes neither row nor connect and announces nothing.
    if (row < 0 || row >= l.rows->rowCount()) {
        return row < 0 ? Step::AtStart : Step::AtEnd;
    }
    if (row == l.row && !announceSame) {
        return Step::Stayed;
    }
    const std::string bookmark = l.rows->bookmarkOfRow(row);
    std::int32_t connect = 0;
    try {
        l.data->recordset().SetBookmark(bookmark);
        connect = l.data->Field("Connect").toLong();
    } catch (const dao::DaoError&) {
        // The record was deleted meanwhile (another workstation): its row
        // stays in the list, empty, and is current all the same.
        connect = 0;
    }
    // This is compared before l.row is overwritten, or each move would report Stayed.
    const bool same = row == l.row;
    l.row = row;
    l.connect = connect;
    if (index == active_) {
        announce(index, origin);
    }
    return same ? Step::Stayed : Step::Moved;
}

void HitList::announce(std::int16_t index, const QObject* origin) {
    if (index == active_) {
        emit currentChanged(list(index).connect, origin);
    }
}

HitList::Step HitList::first(const QObject* origin) {
    return moveTo(active_, 0, origin);
}

HitList::Step HitList::last(const QObject* origin) {
    List& l = list(active_);
    if (!hasRows(active_)) {
        return Step::NoRows;
    }
    // The last row of the query, not of the rows the grid read so far.
    l.rows->fetchUpTo(std::numeric_limits<int>::max() - 1);
    // With everything read, rowCount is the size of the result: 250 rows make row 249 the last.
    return moveTo(active_, l.rows->rowCount() - 1, origin);
}

HitList::Step HitList::next(const QObject* origin) {
    const List& l = list(active_);
    if (!hasRows(active_)) {
        return Step::NoRows;
    }
    // Without a current row, -1 + 1 leads to the first row. On the last row moveTo answers AtEnd.
    return moveTo(active_, l.row + 1, origin);
}

HitList::Step HitList::previous(const QObject* origin) {
    const List& l = list(active_);
    if (!hasRows(active_)) {
        return Step::NoRows;
    }
    // This covers row 0 as well as -1, so stepping back without a current row does not move.
    if (l.row <= 0) {
        return Step::AtStart;
    }
    return moveTo(active_, l.row - 1, origin);
}

HitList::Step HitList::selectRow(int row, const QObject* origin) {
    return moveTo(active_, row, origin);
}

HitList::Step HitList::selectBookmark(const std::string& bookmark, const QObject* origin) {
    List& l = list(active_);
    if (!hasRows(active_)) {
        return Step::NoRows;
    }
    const int row = l.rows->rowOfBookmark(bookmark);
    if (row < 0) {
        return Step::AtEnd;
    }
    // A selected row chosen again is shown again.
    return moveTo(active_, row, origin, true);
}

HitList::Step HitList::select(std::int32_t connect, const QObject* origin) {
    List& l = list(active_);
    if (!hasRows(active_)) {
        return Step::NoRows;
    }
    // The current record needs no search, but it is read and announced again, and the result is
    // Stayed.
    if (l.row >= 0 && l.connect == connect) {
        return moveTo(active_, l.row, origin, true);
    }
    const std::optional<std::string> bookmark = bookmarkOf(active_, connect);
    if (!bookmark) {
        return Step::AtEnd;
    }
    return selectBookmark(*bookmark, origin);
}

} // namespace tvx::search
