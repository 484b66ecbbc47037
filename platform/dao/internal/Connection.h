#pragma once
// One SQLite connection set up the way every archive connection must be:
// rollback journal (never WAL: archives live on shares, WAL needs shared
// memory on one machine), synchronous=FULL, trusted_schema=OFF and the
// defensive flag, triggers off, the archive's text order and functions
// registered, and a busy handler that waits a bounded time for other
// workstations. Statements are prepared once and cached; a Statement guard
// resets its statement when it goes out of scope, so no statement stays
// active between calls and the connection holds no lock between them.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace tvx::dao::internal {

class Connection;

// A cached prepared statement in use; reset and unbound when destroyed.
class Statement {
  public:
    // `owned`: the statement is the holder's alone (not from the cache) and
    // is finalized with it.
    Statement(Connection& conn, sqlite3_stmt* stmt, bool owned = false)
        : conn_(&conn), stmt_(stmt), owned_(owned) {}
    ~Statement();
    Statement(Statement&& o) noexcept : conn_(o.conn_), stmt_(o.stmt_), owned_(o.owned_) {
        o.stmt_ = nullptr;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    // Steps once: true for a row, false when done; errors throw DaoError.
    bool step();
    int parameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

  private:
    Connection* conn_;
    sqlite3_stmt* stmt_;
    bool owned_ = false;
};

class Connection {
  public:
    struct Options {
        bool readOnly = false;
        bool create = false;
        int busyTimeoutMs = 2000;
    };
    Connection(const std::string& utf8Path, const Options& options);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    bool readOnly() const { return readOnly_; }

    Statement prepare(const std::string& sql);
    // A statement of the caller's own, outside the cache, for a result
    // that is stepped through while other statements run.
    Statement prepareOwned(const std::string& sql);
    // Runs SQL text without results (setup statements of the layer).
    void execute(const std::string& sql);
    // Throws the DaoError that matches SQLite's result code.
    [[noreturn]] void raise(int rc) const;

    // A time budget for each statement: a statement still running after
    // `limit` (counted from its first step) stops with error 3059; while one
    // runs, `whileRunning` is called about every 50 ms. A zero limit and no
    // callback switch it off. See Database::SetStatementBudget.
    void setStatementBudget(std::chrono::milliseconds limit, std::function<void()> whileRunning);
    std::chrono::milliseconds statementBudget() const { return budget_; }
    // Whether a budget or a callback stands.
    bool budgeted() const { return budget_.count() > 0 || static_cast<bool>(whileRunning_); }
    // Asked while a statement runs (by the engine's progress handler, and
    // by a function that works long inside one call): calls `whileRunning`
    // when it is due, and False once the budget is spent.
    bool keepGoing();
    const std::function<void()>& whileRunning() const { return whileRunning_; }

    void setBusyTimeout(int ms) { busyTimeoutMs_ = ms; }
    int busyTimeout() const { return busyTimeoutMs_; }

    // Raised by every write through this connection, by transactions ending
    // and by Idle: rows that recordsets read ahead are read again after it.
    std::uint64_t generation() const { return generation_; }
    void bumpGeneration() { ++generation_; }

    // The schema cookie, read fresh; caches of table layouts compare it.
    int schemaVersion();
    // A table layout changed (here or on another connection): cached
    // statements are prepared anew at their next use, so a "SELECT *"
    // describes the columns the table has now.
    void layoutChanged() { ++layoutEpoch_; }

  private:
    friend class Statement;
    static int busyHandler(void* self, int count);
    static int progressHandler(void* self);

    // The budget of the statement that is stepping.
    std::chrono::milliseconds budget_{0};
    std::function<void()> whileRunning_;
    std::chrono::steady_clock::time_point runningSince_;
    std::chrono::steady_clock::time_point lastCall_;
    bool stepping_ = false;
    int depth_ = 0; // statements stepping, the later ones run from a callback of the first
    bool overBudget_ = false;

    sqlite3* db_ = nullptr;
    bool readOnly_ = false;
    int busyTimeoutMs_ = 2000;
    int busyWaitedMs_ = 0;
    std::uint64_t generation_ = 1;
    std::uint64_t layoutEpoch_ = 0;
    // Statement cache, most recently used first.
    struct Cached {
        std::string sql;
        sqlite3_stmt* stmt = nullptr;
        std::uint64_t epoch = 0; // layoutEpoch_ when prepared
    };
    std::list<Cached> lru_;
    std::unordered_map<std::string, decltype(lru_)::iterator> cache_;
};

// Error numbers of SQLite result codes (exposed for tests of the mapping).
int jetNumberOf(int sqliteCode, const std::string& message);

} // namespace tvx::dao::internal
