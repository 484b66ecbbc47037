#pragma once
// The hit list of the open archive, as one owner: its two lists (the normal
// list of the searches and the user's personal list), which of them is
// shown, each list's query value, its rows (read in batches for the grid,
// counted off this thread) and its current record, a Connect number.
//
// Every window works on the hit list through it: a search window or DDE
// runs a query (run), the hit-list grid and the record commands move the
// current record (next, previous, first, last, select...), a heading click
// sorts (sort), a written record is read again in place (rowSaved) or the
// query runs again on the same record (requery). Each move is announced
// once, with who made it (currentChanged): the archive window shows the
// record, the grid marks its row, the status line counts; the one that
// made the move is not told again, since it did what the move asked
// itself. New rows are announced as such (rowsChanged).
//
// Nothing here is a widget: the grid shows a list's rows (rows(list)) and
// follows the announcements.

#include "search/HitListData.h"
#include "search/HitListModel.h"
#include "search/Query.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tvx::archive {
class ArchiveStore;
}

namespace tvx::search {

class HitList : public QObject {
    Q_OBJECT
  public:
    // The lists, by the numbers the hit-list window's grids carry.
    static constexpr std::int16_t kNormal = 0;
    static constexpr std::int16_t kPersonal = 1;

    // What a move found.
    enum class Step {
        Moved,   // another record is current
        Stayed,  // asked for the record that is current
        AtStart, // before the first row: the first stays current
        AtEnd,   // behind the last row: the last stays current
        NoRows,  // the list has no row (or no result)
    };

    explicit HitList(const archive::ArchiveStore& openArchive, QObject* parent = nullptr);
    ~HitList() override;

    // ---- The lists ------------------------------------------------------------
    // The list shown (kNormal or kPersonal). Switching announces the
    // current record of the list now shown (unless the switch runs the
    // list's query again, which announces it).
    std::int16_t active() const { return active_; }
    bool personalActive() const { return active_ == kPersonal; }
    void setActive(std::int16_t list, const QObject* origin = nullptr, bool announce = true);

    // The database a list runs its queries on: the normal list runs on the
    // open archive's, the personal list on the user's own. Setting it drops
    // the list's result and query.
    void openOn(std::int16_t list, const QString& databasePath, bool readOnly);
    void openOn(std::int16_t list, dao::Database database);
    // Both lists emptied and closed (the archive closes).
    void close();
    QString databaseName(std::int16_t list) const;
    dao::Database& database(std::int16_t list);
    dao::Database& database() { return database(active_); }

    // The query a list holds (as run: its hidden-record part and order
    // included); none before its first search.
    const std::optional<Query>& query(std::int16_t list) const;
    const std::optional<Query>& query() const { return query(active_); }

    // The rows of a list as read so far, for its grid; the data source
    // behind them (its count, the database).
    HitListModel& rows(std::int16_t list);
    HitListData& data(std::int16_t list);
    HitListData& data() { return data(active_); }
    // True when the list has a result with a row (asked without counting).
    bool hasRows(std::int16_t list) const;
    bool hasRows() const { return hasRows(active_); }
    // Every row of the list's result, counted by the engine.
    std::int32_t count(std::int16_t list);

    // ---- Running ---------------------------------------------------------------
    // Runs `query` into `list` (the active one unless given): its first row
    // becomes current, which is announced. A query the engine refuses
    // raises its numbered error; the list then has no result (its query is
    // kept, so the user can sort it again or search anew).
    void run(const Query& query, const QObject* origin = nullptr);
    void run(std::int16_t list, const Query& query, const QObject* origin = nullptr);
    // The active list's query again in another order; its first row
    // becomes current. False without a query.
    bool sort(const Order& order, const QObject* origin = nullptr);
    // A list's query again (the active list's unless given), staying on
    // record `connect` (the current one when 0) while the result still
    // holds it, else on the first row. Announced for the active list.
    void requery(const QObject* origin = nullptr, std::int32_t connect = 0);
    void requery(std::int16_t list, const QObject* origin, std::int32_t connect);
    // Record `connect` of the active list was written through another
    // cursor: its row is read again where it stands (the grid shows it),
    // and the rows around it stay where they were read, so the record after
    // it is the one that followed it before. Nothing moves.
    void rowSaved(std::int32_t connect);

    // ---- The current record ------------------------------------------------------
    // Connect of the current record of the active list (0 without one) and
    // its row (from 0; -1 without one).
    std::int32_t current() const { return current(active_); }
    std::int32_t current(std::int16_t list) const;
    int currentRow() const { return currentRow(active_); }
    int currentRow(std::int16_t list) const;
    std::string currentBookmark() const;
    // A field of the current record of the active list, by name or position
    // ("Connect", "Pages", "Hits", 0 for Field1 ...), as the database holds
    // it now. Raises the engine's numbered error without a current record.
    dao::Variant field(std::string_view name) const;
    dao::Variant field(int position) const;

    Step first(const QObject* origin = nullptr);
    Step last(const QObject* origin = nullptr);
    Step next(const QObject* origin = nullptr);
    Step previous(const QObject* origin = nullptr);
    // The row at `row` (from 0), the row of a bookmark (a selected row of
    // the grid), the record `connect`.
    Step selectRow(int row, const QObject* origin = nullptr);
    Step selectBookmark(const std::string& bookmark, const QObject* origin = nullptr);
    Step select(std::int32_t connect, const QObject* origin = nullptr);

  signals:
    // The active list's current record is another one (or the same one on
    // new rows): `connect` (0 for none), moved by `origin` (null: by the
    // list itself). The origin has done what the move asks already.
    void currentChanged(std::int32_t connect, const QObject* origin);
    // A list has new rows (a query ran or ran again, the database changed,
    // it closed); a query was run into a list (not again: anew).
    void rowsChanged(std::int16_t list);
    void ran(std::int16_t list);
    // The list shown changed.
    void activeChanged(std::int16_t list);

  private:
    struct List {
        std::unique_ptr<HitListData> data;
        std::unique_ptr<HitListModel> rows;
        std::optional<Query> query;
        int row = -1;
        std::int32_t connect = 0;
    };

    List& list(std::int16_t index);
    const List& list(std::int16_t index) const;
    // Makes row `row` of the list current and announces it (when the list
    // is the active one).
    Step moveTo(std::int16_t list, int row, const QObject* origin, bool announceSame = false);
    void announce(std::int16_t list, const QObject* origin);
    // After the list's result changed: its first row current, or none.
    void startOnFirstRow(std::int16_t list);
    // The bookmark of record `connect` in a list's result (none when it
    // holds no such record).
    std::optional<std::string> bookmarkOf(std::int16_t list, std::int32_t connect) const;
    void resultGone(std::int16_t list);

    const archive::ArchiveStore& openArchive_;
    std::array<List, 2> lists_;
    std::int16_t active_ = kNormal;
};

} // namespace tvx::search
