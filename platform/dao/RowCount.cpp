/*
 * Splits a row count into a capture step and a run step. The constructor copies what the count
 * needs out of the recordset: the file path, the busy timeout, and either a number already known
 * or a statement with its parameters. Run works from that captured state alone and does not go
 * back to the recordset. The cancel flag is the one part of the state that changes after
 * construction.
 */
#include "platform/dao/RowCount.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/Connection.h"
#include "platform/dao/internal/DatabaseImpl.h"
#include "platform/dao/internal/RecordsetImpl.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::dao {

struct RowCount::State {
    std::filesystem::path path;
    internal::RecordsetImpl::CountStatement statement;
    // The temporary views of the recordset's connection, which its
    // statement may read, as statements that make them again.
    std::vector<std::string> views;
    int busyTimeoutMs = 2000;
    std::atomic<bool> cancelled{false};
};

RowCount::RowCount(const Recordset& recordset) : state_(std::make_shared<State>()) {
    if (!recordset.IsOpen()) {
        throwJet(JetError::ObjectInvalid);
    }
    const internal::RecordsetImpl& rs = *recordset.impl_;
    state_->path = rs.db().path;
    state_->busyTimeoutMs = rs.db().connection().busyTimeout();
    state_->statement = rs.countStatement();
    // A known count needs no SQL, so the views are gathered only when Run will have to execute the
    // statement.
    if (!state_->statement.known) {
        internal::Statement views = rs.db().connection().prepare(
            "SELECT sql FROM sqlite_temp_schema WHERE type = 'view' ORDER BY rowid");
        while (views.step()) {
            const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(views.get(), 0));
            // SQLite keeps the statement without its TEMP.
            const std::string plain = "CREATE VIEW ";
            // "CREATE VIEW v AS ..." becomes "CREATE TEMP VIEW v AS ...". Without TEMP the view
            // would go into the file's own schema, which Run's read-only connection cannot change.
            if (sql != nullptr && std::string_view(sql).starts_with(plain)) {
                state_->views.push_back("CREATE TEMP VIEW " + std::string(sql + plain.size()));
            }
        }
    }
}

namespace {

// Asked by the engine every so many steps of its machine: a count that was
// cancelled stops at the next one.
int stopWhenCancelled(void* cancelled) {
    // A nonzero result makes SQLite interrupt the statement. Relaxed order is enough because the
    // flag guards no other data.
    return static_cast<std::atomic<bool>*>(cancelled)->load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

long long RowCount::Run() const {
    State& s = *state_;
    if (s.statement.known) {
        return *s.statement.known;
    }
    if (s.cancelled.load()) {
        throwJet(JetError::OperationCanceled);
    }
    internal::Connection::Options options;
    options.readOnly = true;
    options.busyTimeoutMs = s.busyTimeoutMs;
    internal::Connection connection(s.path.string(), options);
    // The handler gets a bare pointer into the shared state, which state_ keeps alive for as long
    // as Run executes.
    sqlite3_progress_handler(connection.handle(), 1000, &stopWhenCancelled, &s.cancelled);
    try {
        for (const std::string& view : s.views) {
            connection.execute(view);
        }
        internal::Statement statement = connection.prepare(s.statement.sql);
        internal::DatabaseImpl::bindParams(statement.get(), s.statement.params);
        // A short count may end before the handler is first called, so a cancel that came during
        // the preparation is caught here.
        if (s.cancelled.load()) {
            throwJet(JetError::OperationCanceled);
        }
        return statement.step() ? sqlite3_column_int64(statement.get(), 0) : 0;
    } catch (const DaoError&) {
        // An interrupted statement surfaces as an ordinary database error; the flag tells that it
        // was a cancel.
        if (s.cancelled.load()) {
            throwJet(JetError::OperationCanceled);
        }
        throw;
    }
}

void RowCount::Cancel() const {
    // The flag is never reset, so a cancel holds for later Runs of all copies too.
    state_->cancelled.store(true);
}

bool RowCount::Cancelled() const {
    return state_->cancelled.load();
}

} // namespace tvx::dao
