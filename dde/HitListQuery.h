#pragma once
// A query that another program hands over for the hit list (DDE command
// SET_SQL_QUERY). It is outside input that becomes SQL, so it never runs as
// it was sent:
//  - It is read as one SELECT and written back so that every naming of
//    table Search in it, at any depth, reads the view of the rows the user
//    may see (search/VisibleRows.h), and so that only rows whose Connect is
//    one of that view's come out of it (dao::ReadThroughView). A query that
//    names any other table is refused.
//  - Before the hit list runs it, it runs whole on a read-only connection
//    of the check's own, whose authorizer lets it read nothing but that
//    view: no other table, not the schema, no pragma, no write. Its rows
//    are counted and their size summed as they pass, none of them held, and
//    a result larger than the hit list may hold is refused.
// Its rows must carry every column of table Search, as the hit list and
// the record shown read them. A refusal names its reason with the
// database engine's numbered error text.

#include "platform/dao/Database.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace tvx::dde {

struct CheckedQuery {
    // The statement the hit list runs: it reads table Search only through
    // the visible-rows view, which the hit list sets up on its connection
    // for the level the query value carries (search::Query::clientStatement).
    // Empty when refused.
    QString sql;
    // Why the query was refused: "number: text".
    QString error;
    // The rows the query gave, and about what the hit list holds for them.
    long long rows = 0;
    long long bytes = 0;
    explicit operator bool() const { return !sql.isEmpty(); }
};

// The most a client's result may hold in the hit list (its values and what
// each row and value costs beside them): a result past it is refused
// (3035) instead of filling the workstation's memory.
inline constexpr long long kMaxClientResultBytes = 256LL << 20;

// The statement the hit list runs for a client's `select` (see above).
// Raises the engine's numbered error (dao::DaoError) when it is refused.
QString clientStatement(const QString& select);

// The check, with the one connection it keeps for as long as the database
// it checks against stays the same.
class HitListQueryCheck {
  public:
    // Checks `select` against the archive database `databasePath` at
    // `userLevel` by running it whole within `budget` (a query that takes
    // longer is refused; the budget's callback keeps the windows live
    // meanwhile). Whatever goes wrong is a refusal; nothing is thrown.
    CheckedQuery check(const QString& databasePath, const QString& select, std::int16_t userLevel,
                       const dao::StatementBudget& budget = {});

    // Lets go of the connection (the archive closes); the next check opens
    // one again. Asked while a check runs (the windows' events run during
    // it), the connection goes once that check is done.
    void close();
    bool isOpen() const { return db_.IsOpen(); }

  private:
    CheckedQuery run(const QString& databasePath, const QString& select, std::int16_t userLevel,
                     const dao::StatementBudget& budget);
    void openFor(const QString& databasePath);
    void release();

    dao::Database db_;
    bool running_ = false;
    bool closeWhenDone_ = false;
    QString databasePath_;
    QStringList searchColumns_;
};

} // namespace tvx::dde
