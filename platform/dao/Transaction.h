#pragma once
// A transaction bound to a scope: begun when the guard is made, committed by
// commit(), rolled back on every other way out of the scope (an exception,
// an early return). Whatever the scope began inside it goes too.
//
// The first error wins: when the rollback itself fails (the share went away,
// the database was closed meanwhile), the error that ended the scope is the
// one the caller sees, and the rollback's is dropped; a failed commit rolls
// back and raises the commit's error.
//
//     dao::Transaction t(db);
//     db.Execute(...);
//     t.commit();

#include "platform/dao/Database.h"

namespace tvx::dao {

class Transaction {
  public:
    // BeginTrans; its errors (3218 locked, ...) leave no transaction behind.
    explicit Transaction(Database& db);
    // Rolls back unless committed or rolled back; never throws.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // CommitTrans. When it fails, the transaction is rolled back and the
    // commit's error raised. 3034 after commit() or rollback().
    void commit();
    // Rolls back now and raises the rollback's error, if any. 3034 after
    // commit() or rollback().
    void rollback();

    // True until commit() or rollback() was called.
    bool active() const { return active_; }

  private:
    void rollBackToLevel();
    void abandon() noexcept;

    Database db_; // a handle: the guard keeps working if the caller's is moved
    int level_ = 0;
    bool active_ = false;
};

} // namespace tvx::dao
