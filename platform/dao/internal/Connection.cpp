/*
 * Opens and configures a SQLite connection, hands out prepared statements and turns engine
 * failures into DaoError. prepare serves statements from a cache inside a Statement guard, and
 * Statement::step runs them. During a step the engine calls back into progressHandler and
 * busyHandler, which share the timing fields of the Connection with step and raise. The connection
 * is opened without SQLite's own mutex, so it and its statements must not be used by two threads
 * at once. Guards have to be gone before their Connection is destroyed.
 */
#include "platform/dao/internal/Connection.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/SqlFunctions.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tvx::dao::internal {
namespace {

// A soft limit: prepare goes past it when the oldest statement is still being stepped.
constexpr std::size_t kCacheSize = 96;

// Gives an empty text when the marker is missing; raise relies on that to notice a message of
// another form.
std::string after(const std::string& text, const std::string& marker) {
    auto p = text.find(marker);
    return p == std::string::npos ? std::string() : text.substr(p + marker.size());
}

// "Search.Field1" -> "Field1"
std::string fieldOf(const std::string& qualified) {
    auto dot = qualified.rfind('.');
    return dot == std::string::npos ? qualified : qualified.substr(dot + 1);
}

} // namespace

// A moved-from guard holds null and does nothing. For a cached statement the reset ends its read
// and gives up its lock, but keeps the bound values; these are cleared separately, because
// bindParams may have bound pointers into memory that is about to go.
Statement::~Statement() {
    if (stmt_ != nullptr && owned_) {
        sqlite3_finalize(stmt_);
    } else if (stmt_ != nullptr) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

bool Statement::step() {
    Connection& conn = *conn_;
    const bool timed = conn.budget_.count() > 0 || conn.whileRunning_;
    // The engine reports a statement as busy from its first row until it is done or reset. Later
    // rows therefore don't restart the clock, and time the caller spends between rows counts as
    // well.
    if (timed && sqlite3_stmt_busy(stmt_) == 0) {
        // The statement's first step: its budget starts now.
        conn.runningSince_ = std::chrono::steady_clock::now();
        conn.lastCall_ = conn.runningSince_;
        conn.overBudget_ = false;
    }
    // Only the outermost step clears the flag. A step made from inside a callback would otherwise
    // switch off the checks for the statement that is still running around it.
    const bool outer = !conn.stepping_;
    conn.stepping_ = true;
    ++conn.depth_;
    int rc = sqlite3_step(stmt_);
    --conn.depth_;
    if (outer) {
        conn.stepping_ = false;
    }
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    // raise doesn't return, which is why no value follows here.
    conn_->raise(rc);
}

// The low byte is the primary result code, the bits above it hold the detail:
// SQLITE_CONSTRAINT_NOTNULL is 1299, that is 5 * 256 + 19, and 19 is SQLITE_CONSTRAINT. The whole
// code is needed again to tell the constraints apart.
int jetNumberOf(int code, const std::string& message) {
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return JetError::CurrentlyLocked;
    case SQLITE_READONLY:
        return JetError::ReadOnly;
    case SQLITE_FULL:
        return JetError::DiskFull;
    case SQLITE_IOERR:
        return JetError::DiskOrNetworkError;
    case SQLITE_NOTADB:
        return JetError::UnrecognizedFormat;
    case SQLITE_CORRUPT:
        return JetError::CorruptDatabase;
    case SQLITE_CANTOPEN:
        return JetError::CannotOpenFile;
    case SQLITE_TOOBIG:
        return JetError::FieldTooSmall;
    case SQLITE_MISMATCH:
        return JetError::DataTypeConversion;
    case SQLITE_CONSTRAINT:
        if (code == SQLITE_CONSTRAINT_NOTNULL) {
            return JetError::RequiredFieldNull;
        }
        // The name of the CHECK constraint carries the marker and, behind it, the text that raise
        // puts into the error.
        if (code == SQLITE_CONSTRAINT_CHECK && message.find("nonempty:") != std::string::npos) {
            return JetError::ZeroLengthNotAllowed;
        }
        return JetError::DuplicateKey;
    default:
        break;
    }
    // A plain SQLITE_ERROR says nothing about the cause, so from here on the English message
    // decides. rfind with position 0 tests how the message begins.
    if (message.rfind("no such table", 0) == 0) {
        return JetError::TableNotFound;
    }
    // Jet takes a name it does not know for a parameter without a value, hence this number for an
    // unknown column.
    if (message.rfind("no such column", 0) == 0 ||
        message.find("has no column named") != std::string::npos) {
        return JetError::TooFewParameters;
    }
    if (message.rfind("no such function", 0) == 0 ||
        message.rfind("wrong number of arguments", 0) == 0) {
        return JetError::UndefinedFunction;
    }
    // The engine's own parser and expression tree have their depth limits
    // too; a statement past them is too complex, as for the layer's parser.
    if (message == "parser stack overflow" ||
        message.rfind("Expression tree is too large", 0) == 0) {
        return JetError::QueryTooComplex;
    }
    if (message.find("Invalid pattern") != std::string::npos) {
        return JetError::SyntaxErrorInExpression;
    }
    if (message.find("syntax error") != std::string::npos ||
        message.find("ambiguous") != std::string::npos) {
        return JetError::SyntaxErrorInExpression;
    }
    // Nothing matched: raise passes the engine's message on unchanged under this number.
    return 3000;
}

// Reads the message and the extended code from the connection, so it must be called before any
// other call on it replaces them. Every path throws.
void Connection::raise(int rc) const {
    // An interrupt counts as a spent budget only when keepGoing has set the flag.
    if ((rc & 0xFF) == SQLITE_INTERRUPT && overBudget_) {
        throw DaoError(JetError::OperationCanceled, budgetSpentText(budget_.count()));
    }
    std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    int ext = db_ != nullptr ? sqlite3_extended_errcode(db_) : rc;
    // If the primary codes differ, the stored code belongs to another call and rc is the better
    // source. For rc 19 and a stored 1299 they agree, and the more exact 1299 is kept.
    if ((ext & 0xFF) != (rc & 0xFF)) {
        ext = rc;
    }
    int number = jetNumberOf(ext, message);
    std::string insert;
    switch (number) {
    case JetError::RequiredFieldNull:
        // "NOT NULL constraint failed: Search.Field1" is cut to "Search.Field1" and then to
        // "Field1".
        insert = fieldOf(after(message, "failed: "));
        break;
    case JetError::ZeroLengthNotAllowed:
        insert = after(message, "nonempty:");
        break;
    case JetError::TableNotFound:
        insert = after(message, "no such table: ");
        break;
    case JetError::TooFewParameters:
        insert = "(" + message + ")";
        break;
    case JetError::UndefinedFunction:
        insert = after(message, "no such function: ");
        // A wrong number of arguments has no such marker, so the whole message is used.
        if (insert.empty()) {
            insert = message;
        }
        break;
    case JetError::SyntaxErrorInExpression:
    case JetError::DiskOrNetworkError:
    case JetError::CurrentlyLocked:
        insert = message;
        break;
    case 3000:
        throw DaoError(3000, message);
    default:
        break;
    }
    if (number == JetError::CurrentlyLocked || number == JetError::SyntaxErrorInExpression) {
        throw DaoError(number, jetErrorText(number, insert));
    }
    throwJet(number, insert);
}

Connection::Connection(const std::string& utf8Path, const Options& options)
    : readOnly_(options.readOnly), busyTimeoutMs_(options.busyTimeoutMs) {
    int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX;
    if (options.create) {
        flags |= SQLITE_OPEN_CREATE;
    }
    int rc = sqlite3_open_v2(utf8Path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it has to be closed. The
        // number is worked out from the code alone.
        int number = jetNumberOf(rc, {});
        sqlite3_close(db_);
        db_ = nullptr;
        throwJet(number, utf8Path);
    }
    try {
        // An archive may come from a share or a removable medium: nothing in
        // its schema may run code of its own.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        // A misspelt column must be an error, never a text in double quotes.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        // Set before the first query, so that reading the schema already waits for a lock. SQLite
        // keeps this pointer, which holds because a Connection can be neither copied nor moved.
        sqlite3_busy_handler(db_, &Connection::busyHandler, this);
        registerArchiveFunctions(db_, this);
        execute("PRAGMA trusted_schema=OFF");
        // Reading the schema tells a database from any other file.
        int tables = 0;
        {
            // Opening alone need not read the file; a file that is no database shows itself only
            // at this query.
            Statement s = prepare("SELECT count(*) FROM sqlite_schema");
            if (s.step()) {
                tables = sqlite3_column_int(s.get(), 0);
            }
        }
        (void)tables;
        std::string mode;
        {
            // The inner block ends the query before the mode is changed: leaving WAL needs the
            // file exclusively, and an open read would stand in the way.
            Statement s = prepare("PRAGMA journal_mode");
            if (s.step()) {
                mode = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
            }
        }
        if (mode != "delete") {
            // WAL is recorded in the file itself, and leaving it means writing. A read-only
            // connection can't do that, so the file is refused.
            if (options.readOnly && mode == "wal") {
                throwJet(JetError::CannotOpenFile, utf8Path);
            }
            if (!options.readOnly) {
                execute("PRAGMA journal_mode=DELETE");
            }
        }
        execute("PRAGMA synchronous=FULL");
    } catch (const DaoError& e) {
        // The destructor doesn't run for a constructor that throws, so the handle is closed here.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        // raise knows no path for these two errors; they are thrown again with the file's name.
        if (e.number() == JetError::UnrecognizedFormat || e.number() == JetError::CorruptDatabase) {
            throwJet(e.number(), utf8Path);
        }
        throw;
    }
}

Connection::~Connection() {
    for (Cached& c : lru_) {
        sqlite3_finalize(c.stmt);
    }
    // Unlike sqlite3_close, this accepts statements that are still open and frees the connection
    // after the last of them is finalized.
    sqlite3_close_v2(db_);
}

Statement Connection::prepareOwned(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc =
        sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raise(rc);
    }
    return Statement(*this, stmt, true);
}

// Compiles only the first statement of the text; text with several statements belongs in execute.
// The SQL text is the key, byte for byte, so values should be bound and not written into it.
Statement Connection::prepare(const std::string& sql) {
    if (auto it = cache_.find(sql); it != cache_.end()) {
        lru_.splice(lru_.begin(), lru_, it->second);
        // A busy statement is still being stepped elsewhere, so it is not finalized here even when
        // its epoch is old.
        if (it->second->epoch == layoutEpoch_ || sqlite3_stmt_busy(it->second->stmt) != 0) {
            return Statement(*this, it->second->stmt);
        }
        // Prepared before a layout change: its result columns may be old.
        sqlite3_finalize(it->second->stmt);
        lru_.erase(it->second);
        cache_.erase(it);
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raise(rc);
    }
    // SQLite reports success without a statement for text that is empty or only a comment. This is
    // caught before anything enters the cache.
    if (stmt == nullptr) {
        throwJet(JetError::InvalidSqlStatement);
    }
    lru_.push_front(Cached{sql, stmt, layoutEpoch_});
    cache_[sql] = lru_.begin();
    if (lru_.size() > kCacheSize) {
        // The new statement is at the front, so the one returned below is never the one dropped. A
        // busy last entry stays, and the list grows by one.
        auto& last = lru_.back();
        if (sqlite3_stmt_busy(last.stmt) == 0) {
            cache_.erase(last.sql);
            sqlite3_finalize(last.stmt);
            lru_.pop_back();
        }
    }
    return Statement(*this, stmt);
}

void Connection::execute(const std::string& sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    // The text is not used: raise reads the same message from the connection.
    sqlite3_free(error);
    if (rc != SQLITE_OK) {
        raise(rc);
    }
}

int Connection::schemaVersion() {
    Statement s = prepare("PRAGMA schema_version");
    return s.step() ? sqlite3_column_int(s.get(), 0) : 0;
}

// A negative limit counts as zero. With a callback but no limit the handler is still installed,
// but no statement is stopped.
void Connection::setStatementBudget(std::chrono::milliseconds limit,
                                    std::function<void()> whileRunning) {
    budget_ = std::max(limit, std::chrono::milliseconds(0));
    whileRunning_ = std::move(whileRunning);
    overBudget_ = false;
    const bool on = budget_.count() > 0 || whileRunning_;
    // Called every so many steps of the engine's machine: often enough to
    // see the time, rarely enough to cost nothing worth measuring.
    sqlite3_progress_handler(db_, on ? 4000 : 0, on ? &Connection::progressHandler : nullptr,
                             on ? this : nullptr);
}

int Connection::progressHandler(void* self) {
    // A non-zero answer makes the engine stop with SQLITE_INTERRUPT, which raise then matches with
    // overBudget_.
    return static_cast<Connection*>(self)->keepGoing() ? 0 : 1;
}

bool Connection::keepGoing() {
    if (!stepping_) {
        return true; // the layer's own setup statements run without a budget
    }
    if (depth_ > 1) {
        // A statement that the windows run from `whileRunning` (painting a
        // grid, say): the budget is the first statement's, and the callback
        // is not entered a second time.
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (whileRunning_ && now - lastCall_ >= std::chrono::milliseconds(50)) {
        // Noted before the call, so the time the callback takes counts towards the next interval.
        lastCall_ = now;
        try {
            whileRunning_();
        } catch (...) {
            // Nothing may unwind through the engine.
        }
    }
    if (budget_.count() > 0 && now - runningSince_ > budget_) {
        overBudget_ = true;
        return false;
    }
    return true;
}

// The engine passes how often it has already asked for the same lock. With 2000 ms the steps 1 to
// 100 add up to 188, nine steps of 200 reach 1988, the last is cut to 12, and the next call gives
// up, which surfaces as CurrentlyLocked. A timeout of 0 gives up at once.
int Connection::busyHandler(void* self, int count) {
    // Short steps first, so a brief write of another workstation costs
    // little; then 0.2-second steps until the timeout is used up.
    static const int steps[] = {1, 2, 5, 10, 20, 50, 100};
    auto* conn = static_cast<Connection*>(self);
    if (count == 0) {
        conn->busyWaitedMs_ = 0;
    }
    int wait = count < 7 ? steps[count] : 200;
    if (conn->busyWaitedMs_ + wait > conn->busyTimeoutMs_) {
        wait = conn->busyTimeoutMs_ - conn->busyWaitedMs_;
        if (wait <= 0) {
            return 0;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    conn->busyWaitedMs_ += wait;
    return 1;
}

} // namespace tvx::dao::internal
