#pragma once
// An archive database: a SQLite file that the program reads and writes as it
// did its desktop database files (names, error numbers, recordsets and query
// language included).
//
// Text: the interface takes and returns byte strings in the database's code
// page (1252 unless OpenOptions says otherwise): field values, SQL text,
// table, field and property names. The file stores UTF-8; 1252 text comes
// back byte for byte, including the five bytes the code page leaves
// undefined.
//
// Sharing: several workstations may open one archive on a share. The file
// keeps a rollback journal (never WAL), commits with synchronous=FULL, and no
// lock is held between calls: every statement runs to the end of its batch
// and is reset before the call returns, recordsets read their rows in short
// batches and never keep a statement open (see Recordset.h), and a
// transaction lasts only from BeginTrans to CommitTrans/Rollback. A locked
// database is waited for up to the busy timeout (2 s by default, short steps
// and then 0.2-second steps), then error 3218 is raised so the caller can
// retry as it sees fit.
//
// Threads: a database and its recordsets belong to the thread that uses
// them (the user-interface thread); open another Database for another thread.
//
// Safety: every connection runs with trusted_schema=OFF, the defensive flag
// and triggers switched off, so a database from a share or a removable medium
// cannot run code through its schema. Values reach SQL only as bound
// parameters; QuoteLiteral helps code that builds query text from typed
// values.

#include "platform/dao/Constants.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/TableDef.h"
#include "platform/dao/Variant.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace tvx::dao {

// A time budget for each statement a database runs (for a query that
// another program hands over): a statement still running after `limit`,
// counted from its first step, stops with error 3059 and a text that says
// so. While a statement runs, `whileRunning` is called about every 50 ms, so
// the caller can keep its windows live; it must not use the same database.
// A zero limit and no callback: no budget, the default.
struct StatementBudget {
    std::chrono::milliseconds limit{0};
    std::function<void()> whileRunning;
};

struct OpenOptions {
    bool exclusive = false; // nobody else may open the file meanwhile
    bool readOnly = false;
    int codePage = 1252;
    int busyTimeoutMs = 2000;
};

class Database {
  public:
    Database() = default;

    // Errors: 3024 missing file, 3051 no permission for the requested
    // access, 3050 the folder takes no journal (a writable open of a
    // database in a read-only folder), 3045 opened exclusively elsewhere (or,
    // for an exclusive open, opened anywhere else), 3343 not a database.
    static Database Open(const std::filesystem::path& path, const OpenOptions& options = {});
    // A new, empty database (3204 when the file exists).
    static Database Create(const std::filesystem::path& path, int codePage = 1252);

    // Journals that the engine found beside the database as it opened it and
    // used up (rolled back what a workstation that ended left, or deleted
    // one it could not read): a copy of each is kept beside it, under these
    // names, so nothing goes without a trace; the caller says so.
    const std::vector<std::filesystem::path>& KeptAside() const;

    bool IsOpen() const;
    // Closes the database and every recordset opened on it. Safe to call twice.
    void Close();
    const std::filesystem::path& Name() const;
    bool Exclusive() const;
    bool ReadOnly() const;

    // Runs an action statement (UPDATE, DELETE, INSERT); a SELECT raises
    // 3065. A failing statement changes nothing.
    void Execute(std::string_view sql, int options = Option::FailOnError);
    long long RecordsAffected() const;

    // A table name opens a table-type recordset by default, a statement a
    // dynaset.
    Recordset OpenRecordset(std::string_view source, RecordsetType type = RecordsetType::Default,
                            int options = 0);

    // The program's tables in name order (the engine's and the layer's own
    // tables are left out).
    std::vector<TableDef> TableDefs();
    TableDef TableDefs(std::string_view name); // 3265 when there is none
    TableDef CreateTableDef(std::string_view name) const;
    // TableDefs.Append: creates the table with its fields and indexes.
    void AppendTableDef(TableDef& table);
    void DeleteTableDef(std::string_view name);

    // Transactions nest; the inner levels are savepoints. Raises 3034 for a
    // commit or rollback without a transaction.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    int TransactionLevel() const;

    // Database properties such as CELLSUSED and RANGE, kept in a table of
    // the layer's own (tvx_properties). Names compare without case.
    bool HasProperty(std::string_view name);
    Variant Property(std::string_view name); // 3270 when missing
    void SetProperty(std::string_view name, DataType type, const Variant& value);
    void DeleteProperty(std::string_view name);

    // A view of this connection alone, `name`, of the rows that `select` (a
    // SELECT of the program's own, literals and all) gives. The file is not
    // changed, so a read-only database takes one too. Its rows are worked
    // out before any condition of a statement that reads it is applied to
    // them, so no such condition is ever evaluated on a row the view leaves
    // out. Made again when `select` differs from the view's; gone when the
    // database closes.
    void DefineTemporaryView(std::string_view name, std::string_view select);

    // Idle with dbFreeLocks: holds no lock anyway; rows the recordsets read
    // ahead are read again, so changes of other workstations show.
    void Idle(int options = dbFreeLocks);
    void SetBusyTimeout(int milliseconds);
    void SetStatementBudget(StatementBudget budget);
    StatementBudget GetStatementBudget() const;

    // A number the engine changes in the file with every write committed to
    // it, by any connection of any workstation: two equal readings mean the
    // rows did not change in between (for caches of what a query gives).
    // Read from the file itself; 0 when it cannot be read.
    std::uint32_t ChangeCounter() const;

    // For tests and tools that must look at the file beneath.
    sqlite3* NativeHandle() const;

  private:
    explicit Database(std::shared_ptr<internal::DatabaseImpl> impl) : impl_(std::move(impl)) {}
    internal::DatabaseImpl& impl() const;
    std::shared_ptr<internal::DatabaseImpl> impl_;
};

// A statement budget for as long as the object lives; the budget the
// database had before comes back after it.
class StatementBudgetScope {
  public:
    StatementBudgetScope(Database& db, StatementBudget budget);
    ~StatementBudgetScope();
    StatementBudgetScope(const StatementBudgetScope&) = delete;
    StatementBudgetScope& operator=(const StatementBudgetScope&) = delete;

  private:
    Database db_;
    StatementBudget previous_;
};

// Idle for every open database of the process (DBEngine.Idle).
void Idle(int options = dbFreeLocks);

// A text literal of the query language: the text in single quotes with
// every single quote doubled, so a typed value stays one value.
std::string QuoteLiteral(std::string_view text);
// A #date# literal of a day number ("#3/1/2001#", with the time when it has one).
std::string DateLiteral(double oleDay);

} // namespace tvx::dao
