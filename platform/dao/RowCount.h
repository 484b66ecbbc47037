#pragma once
// Counting the rows of a recordset on another thread. The counting statement
// is taken from the recordset on the recordset's own thread; Run, on any one
// other thread, opens a read-only connection of its own to the same file and
// counts there, so the thread that shows the rows never waits for a count of
// a million of them and no connection is shared between threads. Cancel,
// from any thread, stops a Run that is counting or about to.
//
// Copies share one count: the thread that asked keeps a copy to cancel
// while the counting thread runs another.

#include "platform/dao/Recordset.h"

#include <memory>

namespace tvx::dao {

class RowCount {
  public:
    // On the recordset's thread; 3420 when it is closed.
    explicit RowCount(const Recordset& recordset);

    // The rows the recordset's statement gives now. Raises 3059 when
    // cancelled, and the database's errors (a file gone, a lock held too
    // long) as DaoError.
    long long Run() const;
    // Stops a running or coming Run; safe from any thread.
    void Cancel() const;
    bool Cancelled() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace tvx::dao
