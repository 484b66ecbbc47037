#pragma once
// Undoing a step of a record change that did not go through. A guard runs
// its undo when it goes out of scope without having been told the step is
// done: while an error unwinds, the transaction is rolled back or the
// pending row cancelled. A failing undo is swallowed, so the error that made
// the step fail is the one the caller reports.

#include "platform/dao/Database.h"

#include <functional>
#include <optional>
#include <utility>

namespace tvx::archive {

class RollbackGuard {
  public:
    explicit RollbackGuard(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~RollbackGuard() {
        if (undo_) {
            try {
                undo_();
            } catch (...) {
            }
        }
    }
    RollbackGuard(const RollbackGuard&) = delete;
    RollbackGuard& operator=(const RollbackGuard&) = delete;

    // The step went through: nothing to undo.
    void done() { undo_ = nullptr; }

  private:
    std::function<void()> undo_;
};

// A transaction on a database: begun with the guard, rolled back unless
// commit() went through.
class TransactionGuard {
  public:
    explicit TransactionGuard(dao::Database& db) : db_(db) {
        db_.BeginTrans();
        rollback_.emplace([this] { db_.Rollback(); }); // only a begun transaction is undone
    }
    void commit() {
        db_.CommitTrans();
        rollback_->done();
    }

  private:
    dao::Database& db_;
    std::optional<RollbackGuard> rollback_;
};

} // namespace tvx::archive
