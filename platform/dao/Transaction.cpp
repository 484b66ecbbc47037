/*
 * Ties a database transaction to the lifetime of an object. The constructor notes the nesting
 * level it opened, and rolling back unwinds to below that level.
 */
#include "platform/dao/Transaction.h"

namespace tvx::dao {

Transaction::Transaction(Database& db) : db_(db) {
    db_.BeginTrans();
    level_ = db_.TransactionLevel();
    active_ = true;
}

Transaction::~Transaction() {
    if (active_) {
        abandon();
    }
}

void Transaction::commit() {
    if (!active_) {
        throwJet(JetError::NotInTransaction);
    }
    try {
        db_.CommitTrans();
    } catch (...) {
        abandon();
        throw;
    }
    active_ = false;
}

void Transaction::rollback() {
    if (!active_) {
        throwJet(JetError::NotInTransaction);
    }
    // Cleared first, so that the destructor does not try again when the rollback raises.
    active_ = false;
    rollBackToLevel();
}

void Transaction::rollBackToLevel() {
    // With level_ 2 and the database at 3, this goes on until the level is below 2, leaving an
    // outer transaction open.
    while (db_.TransactionLevel() >= level_) {
        db_.Rollback();
    }
}

void Transaction::abandon() noexcept {
    active_ = false;
    try {
        rollBackToLevel();
    } catch (...) {
        // Dropped on purpose: the error that brought us here says more.
    }
}

} // namespace tvx::dao
