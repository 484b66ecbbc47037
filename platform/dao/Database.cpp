/*
 * Implements the database object on SQLite: opening and creating files, running statements, table
 * definitions, transactions, properties and temporary views. Nearly all methods first call impl(),
 * which refuses a closed database, and then work on the DatabaseImpl that recordsets and table
 * definitions are handed as well. Names and statements arrive in the database's code page, are
 * turned to UTF-8 for the schema and the engine, and names are turned back on the way out. Methods
 * that look names up revalidate the schema cache first. Open databases are also listed
 * process-wide for the free function Idle.
 */
#include "platform/dao/Database.h"

#include "platform/dao/internal/DatabaseImpl.h"
#include "platform/dao/internal/Layout.h"
#include "platform/dao/internal/RecordsetImpl.h"
#include "platform/vbrt/OleDate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace tvx::dao {

using internal::DatabaseImpl;

namespace {

// Guards the list of openDatabases; take it before touching that list. A local static exists from
// its first use on, whatever the order in which other static objects are built.
std::mutex& openMutex() {
    static std::mutex m;
    return m;
}

// Every open database of the process, for the engine-wide Idle.
std::vector<std::weak_ptr<DatabaseImpl>>& openDatabases() {
    // Weak pointers, so the list does not keep a database alive that its users have let go.
    static std::vector<std::weak_ptr<DatabaseImpl>> list;
    return list;
}

void remember(const std::shared_ptr<DatabaseImpl>& db) {
    std::lock_guard lock(openMutex());
    auto& list = openDatabases();
    // Dropping expired entries at each new open keeps the list from growing in a program that
    // opens many databases in turn.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }),
               list.end());
    list.push_back(db);
}

// Decides whether a recordset source is a statement or a table name. An opening parenthesis or the
// word SELECT in any letter case makes it a statement; everything else is handled as a name.
bool isStatement(std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size() && std::isspace(static_cast<unsigned char>(utf8[i]))) {
        ++i;
    }
    if (i < utf8.size() && utf8[i] == '(') {
        return true;
    }
    std::string word;
    while (i < utf8.size() && std::isalpha(static_cast<unsigned char>(utf8[i]))) {
        word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(utf8[i++]))));
    }
    // The word ended at a character that is not a letter; a digit there means a name such as
    // Select1, not the keyword.
    return word == "SELECT" &&
           (i >= utf8.size() || !std::isalnum(static_cast<unsigned char>(utf8[i])));
}

// Trims blanks outside the name and then takes off one pair of brackets: " [My Table] " becomes
// "My Table". Blanks inside the brackets stay.
std::string tableNameOf(std::string utf8) {
    while (!utf8.empty() && std::isspace(static_cast<unsigned char>(utf8.back()))) {
        utf8.pop_back();
    }
    std::size_t start = utf8.find_first_not_of(" \t\r\n");
    utf8 = start == std::string::npos ? std::string() : utf8.substr(start);
    // The size test also keeps front() and back() off an empty string.
    if (utf8.size() >= 2 && utf8.front() == '[' && utf8.back() == ']') {
        utf8 = utf8.substr(1, utf8.size() - 2);
    }
    return utf8;
}

void runTransactionStatement(DatabaseImpl& db, const std::string& sql) {
    db.connection().execute(sql);
    db.conn->bumpGeneration();
}

// The journals the engine may find beside a database.
constexpr const char* kJournalSuffixes[] = {"-journal", "-wal"};

// A name beside `file` that no file has yet.
std::filesystem::path keptName(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path name = file;
    name += ".kept";
    // Tries ".kept", then ".kept2", ".kept3" and so on. With an error code exists() returns false
    // instead of throwing, which ends the loop.
    for (int n = 2; std::filesystem::exists(name, ec); ++n) {
        name = file;
        name += ".kept" + std::to_string(n);
    }
    return name;
}

// Whether another process holds the database's reserved lock (the engine's
// lock of a workstation that writes): its journal is then its own, in use.
// Asked through `descriptor`, a descriptor of the file the process keeps
// open anyway: closing one of its own would drop the process's locks on it.
bool writerAtWork(int descriptor) {
    constexpr off_t kReservedByte = 0x40000001; // the engine's pending byte + 1
    struct flock fl {};
    // Asking for a write lock makes any lock of another process show, shared or exclusive. F_GETLK
    // takes nothing: it overwrites fl with a lock that stands in the way, or sets l_type to
    // F_UNLCK. The process's own locks do not count, and a failed call counts as no writer.
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kReservedByte;
    fl.l_len = 1;
    return descriptor >= 0 && ::fcntl(descriptor, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// Whether journal `kind` (of kJournalSuffixes) beside `database` is still
// there, as large as `copy`, the copy made of it.
bool stillLikeItsCopy(const std::filesystem::path& database, std::size_t kind,
                      const std::filesystem::path& copy) {
    std::filesystem::path journal = database;
    journal += kJournalSuffixes[kind];
    std::error_code ec;
    // A size that cannot be read comes back as the largest number, which differs from a real size;
    // should both reads fail, the two would match, and the error code decides.
    return std::filesystem::exists(journal, ec) &&
           std::filesystem::file_size(journal, ec) == std::filesystem::file_size(copy, ec) && !ec;
}

// Copies of the journals beside `database` that hold anything and that no
// workstation is writing, made before the engine opens it (the journal
// itself stays where it is, for the engine): such a journal is left over,
// and the engine uses it up as it opens the file. Empty entries where there
// was none.
std::vector<std::filesystem::path> copyLeftovers(const std::filesystem::path& database,
                                                 int descriptor) {
    // Filled in the order of kJournalSuffixes, because stillLikeItsCopy and keepUsedUp take the
    // index as the journal's kind. With a writer at work it stays empty.
    std::vector<std::filesystem::path> copies;
    if (writerAtWork(descriptor)) {
        return copies;
    }
    for (const char* suffix : kJournalSuffixes) {
        std::filesystem::path journal = database;
        journal += suffix;
        std::error_code ec;
        std::filesystem::path copy;
        // The error code is tested as well because a failed file_size returns a huge number, which
        // would pass as larger than 0.
        if (std::filesystem::is_regular_file(journal, ec) &&
            std::filesystem::file_size(journal, ec) > 0 && !ec) {
            copy = keptName(journal);
            // A failed copy does not stop the opening: whatever was written of it is removed and
            // the entry stays empty.
            if (!std::filesystem::copy_file(journal, copy, ec) || ec) {
                std::filesystem::remove(copy, ec);
                copy.clear();
            }
        }
        // Pushed even when empty, so that the index still matches the suffix.
        copies.push_back(copy);
    }
    // A workstation that began to write between the test above and the
    // copies made the journal it found its own: then the copies go again,
    // as do those whose journal went or changed meanwhile (a writer's that
    // finished). Only a journal still there, unchanged, with no writer at
    // work, is left over.
    const bool writing = writerAtWork(descriptor);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (!copies[i].empty() && (writing || !stillLikeItsCopy(database, i, copies[i]))) {
            std::error_code ec;
            std::filesystem::remove(copies[i], ec);
            copies[i].clear();
        }
    }
    return copies;
}

// The copies of journals the engine used up as it opened the database; the
// copies of those still there (another workstation's, in use) go again.
std::vector<std::filesystem::path> keepUsedUp(const std::filesystem::path& database,
                                              const std::vector<std::filesystem::path>& copies) {
    std::vector<std::filesystem::path> kept;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (copies[i].empty()) {
            continue;
        }
        // Unchanged means the engine did not use the journal, so the copy has nothing to preserve.
        if (stillLikeItsCopy(database, i, copies[i])) {
            std::error_code ec;
            std::filesystem::remove(copies[i], ec);
        } else {
            kept.push_back(copies[i]);
        }
    }
    return kept;
}
} // namespace

// The gate to the shared state: a default or closed object ends in error 3420 here, so callers
// need no test of their own. Close, IsOpen and Name do without it because they must also work on a
// closed object.
DatabaseImpl& Database::impl() const {
    if (!impl_ || !impl_->isOpen()) {
        throwJet(JetError::ObjectInvalid);
    }
    return *impl_;
}

// Plain file problems are sorted out first, so each gets its own error number before the engine
// touches the file. The rest depends on order: share lock, copies of journals, connection, schema
// cache, and last the entry in the process-wide list.
Database Database::Open(const std::filesystem::path& path, const OpenOptions& options) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        throwJet(JetError::FileNotFound, path.string());
    }
    if (std::filesystem::is_directory(path, ec)) {
        throwJet(JetError::InvalidPath, path.string());
    }
    if (!options.readOnly) {
        if (::access(path.c_str(), W_OK) != 0) {
            throwJet(JetError::CannotOpenFile, path.string());
        }
        // Writing needs a rollback journal beside the database.
        std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
        // A bare file name has no parent path and is checked against the current folder.
        if (::access(folder.c_str(), W_OK) != 0) {
            throwJet(JetError::CouldNotLockFile);
        }
    }
    auto db = std::make_shared<DatabaseImpl>();
    db->path = path;
    db->exclusive = options.exclusive;
    db->readOnly = options.readOnly;
    db->codec = internal::TextCodec(options.codePage);
    // Taken before the journals are looked at, since its descriptor is the one writerAtWork asks
    // through.
    db->share = std::make_unique<internal::ShareLock>(path, options.exclusive, options.readOnly);
    // A journal beside the database is the engine's to use up as it opens:
    // it rolls back what a workstation that ended left, and deletes one it
    // cannot read. Either way a copy is kept, and the caller is told.
    const std::vector<std::filesystem::path> leftovers =
        copyLeftovers(path, db->share->descriptor());
    internal::Connection::Options co;
    co.readOnly = options.readOnly;
    co.busyTimeoutMs = options.busyTimeoutMs;
    // The engine may have used up a journal before it failed, so the copies are sorted here too:
    // those of journals still there go, the others stay on disk.
    try {
        db->conn = std::make_unique<internal::Connection>(path.string(), co);
    } catch (...) {
        keepUsedUp(path, leftovers);
        throw;
    }
    db->keptAside = keepUsedUp(path, leftovers);
    // Built on the connection, so it can only follow it.
    db->schema = std::make_unique<internal::SchemaCache>(*db->conn);
    // Listed last, so that Idle, which uses conn without a test, does not meet a half-built
    // database.
    remember(db);
    return Database(db);
}

const std::vector<std::filesystem::path>& Database::KeptAside() const {
    return impl().keptAside;
}

Database Database::Create(const std::filesystem::path& path, int codePage) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        throwJet(JetError::DatabaseExists);
    }
    {
        // The inner block closes this connection before Open below takes its share lock and opens
        // the file again.
        internal::Connection::Options co;
        co.create = true;
        internal::Connection conn(path.string(), co);
        // Writes the header so the file is a database from the start.
        conn.execute("PRAGMA user_version = 1");
    }
    // Apart from the code page, a new database is opened with the default options.
    OpenOptions options;
    options.codePage = codePage;
    return Open(path, options);
}

bool Database::IsOpen() const {
    return impl_ && impl_->isOpen();
}

// Closes the shared DatabaseImpl, so recordsets and table definitions that were given it refer to
// a closed database from then on. Without one the call does nothing.
void Database::Close() {
    if (impl_) {
        impl_->close();
    }
}

const std::filesystem::path& Database::Name() const {
    // A static empty path, because the method returns a reference and needs something that
    // outlives the call.
    static const std::filesystem::path none;
    return impl_ ? impl_->path : none;
}

bool Database::Exclusive() const {
    return impl().exclusive;
}
bool Database::ReadOnly() const {
    return impl().readOnly;
}

// Translates the statement, refuses a SELECT, then prepares, binds and runs it. The options have
// no influence.
void Database::Execute(std::string_view sql, int /*options*/) {
    DatabaseImpl& db = impl();
    db.schema->revalidate();
    auto t = db.translate(db.codec.toUtf8(sql));
    // Tested before requireWritable, so a SELECT gets error 3065 on a read-only database too.
    if (t->kind == internal::SqlStatement::Kind::Select) {
        throwJet(JetError::CannotExecuteSelect);
    }
    db.requireWritable();
    internal::Connection& conn = db.connection();
    // A statement is whole in SQLite: a failure leaves nothing changed.
    {
        internal::Statement s = conn.prepare(t->sql);
        db.bindParams(s.get(), t->params);
        // Raised before the step as well as after it, so the generation has moved even when the
        // step throws.
        conn.bumpGeneration();
        s.step();
    }
    conn.bumpGeneration();
    // SQLite's count for the latest INSERT, UPDATE or DELETE on this connection; it is read before
    // another statement can replace it.
    db.recordsAffected = sqlite3_changes(conn.handle());
}

long long Database::RecordsAffected() const {
    return impl().recordsAffected;
}

// Leads to one of two openings: a table by its schema entry, or a query by its translated
// statement. Default picks Table for a name and Dynaset for a statement; a name with any other
// type is first made into a SELECT.
Recordset Database::OpenRecordset(std::string_view source, RecordsetType type, int options) {
    DatabaseImpl& db = impl();
    db.schema->revalidate();
    std::string utf8 = db.codec.toUtf8(source);
    bool statement = isStatement(utf8);
    bool readOnly = (options & Option::ReadOnly) != 0;
    if (type == RecordsetType::Default) {
        type = statement ? RecordsetType::Dynaset : RecordsetType::Table;
    }
    if (type == RecordsetType::Table) {
        if (statement) {
            throwJet(JetError::InvalidArgument);
        }
        const internal::TableInfo* table = db.schema->find(tableNameOf(utf8));
        // A view has no table to open directly. It can still be read by name when the caller asks
        // for another type, such as Snapshot.
        if (table == nullptr || table->isView) {
            throwJet(JetError::TableNotFound, tableNameOf(db.codec.fromUtf8(utf8)));
        }
        return Recordset(internal::RecordsetImpl::openTable(impl_, *table, readOnly));
    }
    if (!statement) {
        // The brackets were taken off by tableNameOf and are put back here, so "My Table" and "[My
        // Table]" give the same statement.
        utf8 = "SELECT * FROM [" + tableNameOf(utf8) + "]";
    }
    return Recordset(internal::RecordsetImpl::openQuery(impl_, db.translate(utf8), type, readOnly));
}

std::vector<TableDef> Database::TableDefs() {
    DatabaseImpl& db = impl();
    db.schema->revalidate();
    std::vector<TableDef> out;
    // Goes through the lookup by name for each table, so a name refused there would end the whole
    // listing with error 3265.
    for (const std::string& name : db.schema->tableNames()) {
        out.push_back(TableDefs(db.codec.fromUtf8(name)));
    }
    return out;
}

TableDef Database::TableDefs(std::string_view name) {
    DatabaseImpl& db = impl();
    db.schema->revalidate();
    const internal::TableInfo* info = db.schema->find(db.codec.toUtf8(name));
    // rfind with position 0 matches at the start alone. Views and the tables with these two
    // prefixes count as not found, just like a missing name.
    if (info == nullptr || info->isView || info->name.rfind("tvx_", 0) == 0 ||
        info->name.rfind("sqlite_", 0) == 0) {
        throwJet(JetError::ItemNotFound);
    }
    TableDef t;
    t.db_ = impl_;
    t.name_ = db.codec.fromUtf8(info->name);
    t.attached_ = true;
    // info points into the schema cache; the loaders get a copy of the name that does not depend
    // on it.
    std::string table = info->name;
    // Taken by value because the name is rewritten and the whole entry is then moved into the
    // result.
    for (FieldDef f : internal::loadFields(db, table)) {
        f.name = db.codec.fromUtf8(f.name);
        t.fields_.push_back(std::move(f));
    }
    for (IndexDef idx : internal::loadIndexes(db, table)) {
        idx.name = db.codec.fromUtf8(idx.name);
        for (auto& field : idx.fields) {
            field.first = db.codec.fromUtf8(field.first);
        }
        t.indexes_.push_back(std::move(idx));
    }
    return t;
}

TableDef Database::CreateTableDef(std::string_view name) const {
    // Called just for its check that the database is open. Nothing is written until
    // AppendTableDef.
    impl();
    TableDef t;
    t.db_ = impl_;
    t.name_ = std::string(name);
    return t;
}

// Creates the table that the definition describes. Names are turned to UTF-8 in copies, so the
// caller's object keeps its own when the creation throws.
void Database::AppendTableDef(TableDef& table) {
    DatabaseImpl& db = impl();
    db.requireWritable();
    db.schema->revalidate();
    std::vector<FieldDef> fields = table.fields_;
    for (auto& f : fields) {
        f.name = db.codec.toUtf8(f.name);
    }
    std::vector<IndexDef> indexes = table.indexes_;
    for (auto& idx : indexes) {
        idx.name = db.codec.toUtf8(idx.name);
        for (auto& field : idx.fields) {
            field.first = db.codec.toUtf8(field.first);
        }
    }
    internal::createTable(db, db.codec.toUtf8(table.name_), fields, indexes);
    // Replaces the caller's definition with the one read back, so it shows the table as the
    // database now holds it.
    table = TableDefs(table.name_);
}

void Database::DeleteTableDef(std::string_view name) {
    DatabaseImpl& db = impl();
    db.requireWritable();
    db.schema->revalidate();
    const internal::TableInfo* info = db.schema->find(db.codec.toUtf8(name));
    if (info == nullptr) {
        throwJet(JetError::ItemNotFound);
    }
    // A copy, because the name is needed after the DROP, when the cache entry behind info no
    // longer describes a table.
    std::string real = info->name;
    // Binds the DROP and the removal of the properties together: they take effect at commit().
    internal::WriteScope scope(db);
    db.conn->execute("DROP TABLE " + internal::quoteName(real));
    // The property table may not exist, and preparing a statement on a missing table would fail.
    if (db.schema->find("tvx_properties") != nullptr) {
        internal::Statement s = db.conn->prepare("DELETE FROM tvx_properties WHERE owner LIKE ?1 "
                                                 "ESCAPE '\\' OR owner LIKE ?2 ESCAPE '\\'");
        std::string escaped;
        // LIKE reads % and _ as wildcards. Without the backslash, deleting table a_b would also
        // match owners such as "axb.Name".
        for (char c : real) {
            if (c == '%' || c == '_' || c == '\\') {
                escaped.push_back('\\');
            }
            escaped.push_back(c);
        }
        // Properties are stored under owners of the form table.field and table#index, so two
        // patterns are needed.
        std::string fieldOwners = escaped + ".%";
        std::string indexOwners = escaped + "#%";
        sqlite3_bind_text(s.get(), 1, fieldOwners.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s.get(), 2, indexOwners.c_str(), -1, SQLITE_TRANSIENT);
        s.step();
    }
    scope.commit();
    // The cache still knows the dropped table until this call.
    db.schema->invalidate();
}

// Nesting is built from savepoints, as SQLite has no transaction within a transaction. Two calls
// run BEGIN IMMEDIATE and SAVEPOINT tvx_trans_1 and leave the level at 2; the number in the name
// is the level before the call.
void Database::BeginTrans() {
    DatabaseImpl& db = impl();
    if (db.transactionLevel == 0) {
        // IMMEDIATE takes the write lock at once, so a conflict with another writer shows here and
        // not at the first change. A read-only database must not ask for that lock.
        runTransactionStatement(db, db.readOnly ? "BEGIN" : "BEGIN IMMEDIATE");
    } else {
        runTransactionStatement(db, "SAVEPOINT tvx_trans_" + std::to_string(db.transactionLevel));
    }
    ++db.transactionLevel;
}

// At level 2 this releases tvx_trans_1, which merely hands the changes to the outer transaction;
// they are not final before the COMMIT at level 1.
void Database::CommitTrans() {
    DatabaseImpl& db = impl();
    if (db.transactionLevel == 0) {
        throwJet(JetError::NotInTransaction);
    }
    if (db.transactionLevel == 1) {
        runTransactionStatement(db, "COMMIT");
    } else {
        runTransactionStatement(db, "RELEASE tvx_trans_" + std::to_string(db.transactionLevel - 1));
    }
    --db.transactionLevel;
}

void Database::Rollback() {
    DatabaseImpl& db = impl();
    if (db.transactionLevel == 0) {
        throwJet(JetError::NotInTransaction);
    }
    if (db.transactionLevel == 1) {
        runTransactionStatement(db, "ROLLBACK");
    } else {
        std::string name = "tvx_trans_" + std::to_string(db.transactionLevel - 1);
        // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE removes it, so
        // that the savepoints match the level again.
        runTransactionStatement(db, "ROLLBACK TO " + name + "; RELEASE " + name);
    }
    --db.transactionLevel;
    // The undone changes may include created or dropped tables, which the cache could still show.
    db.schema->invalidate();
}

int Database::TransactionLevel() const {
    return impl().transactionLevel;
}

bool Database::HasProperty(std::string_view name) {
    DatabaseImpl& db = impl();
    // The empty owner stands for the database itself; fields and indexes have owners that begin
    // with their table's name.
    return db.storedProperty("", db.codec.toUtf8(name)).has_value();
}

Variant Database::Property(std::string_view name) {
    DatabaseImpl& db = impl();
    auto v = db.storedProperty("", db.codec.toUtf8(name));
    if (!v) {
        throwJet(JetError::PropertyNotFound);
    }
    return *v;
}

void Database::SetProperty(std::string_view name, DataType type, const Variant& value) {
    DatabaseImpl& db = impl();
    internal::FieldMeta meta;
    db.storeProperty("", db.codec.toUtf8(name), type, value);
}

void Database::DeleteProperty(std::string_view name) {
    DatabaseImpl& db = impl();
    db.requireWritable();
    // Without this test a missing name would pass silently, since a DELETE that matches no row is
    // no error in SQLite.
    if (!HasProperty(name)) {
        throwJet(JetError::PropertyNotFound);
    }
    std::string utf8 = db.codec.toUtf8(name);
    // NOCASE ignores the case of the letters a-z and of no others.
    internal::Statement s = db.conn->prepare(
        "DELETE FROM tvx_properties WHERE owner = '' AND name = ?1 COLLATE NOCASE");
    sqlite3_bind_text(s.get(), 1, utf8.c_str(), -1, SQLITE_TRANSIENT);
    s.step();
}

// Makes a view that lives with this connection and is not stored in the file. Asking again with
// the same name and text leaves the present view alone; a different text replaces it. LIMIT -1
// sets no limit and is there because SQLite accepts an OFFSET only after a LIMIT.
void Database::DefineTemporaryView(std::string_view name, std::string_view select) {
    DatabaseImpl& db = impl();
    db.schema->revalidate();
    const std::string view = internal::quoteName(db.codec.toUtf8(name));
    // An OFFSET keeps SQLite from merging the view into a statement that
    // reads it, and from pushing that statement's conditions down into it.
    const std::string body = " AS SELECT * FROM (" +
                             internal::translateKeptSelect(db.codec.toUtf8(select), *db.schema) +
                             ") LIMIT -1 OFFSET 0";
    internal::Connection& conn = db.connection();
    {
        internal::Statement kept =
            conn.prepare("SELECT sql FROM sqlite_temp_schema WHERE type = 'view' AND name = ?1");
        // The schema table stores the plain name, so the search needs it without the quotes that
        // view carries.
        const std::string bare = db.codec.toUtf8(name);
        sqlite3_bind_text(kept.get(), 1, bare.data(), static_cast<int>(bare.size()),
                          SQLITE_TRANSIENT);
        if (kept.step()) {
            const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(kept.get(), 0));
            // SQLite keeps the statement without its TEMP.
            if (sql != nullptr && std::string(sql) == "CREATE VIEW " + view + body) {
                return;
            }
        }
    }
    // The temp prefix keeps this from dropping a view of the same name in the database file. The
    // read above has ended with its block, so it does not hold up the DROP.
    conn.execute("DROP VIEW IF EXISTS temp." + view);
    conn.execute("CREATE TEMP VIEW " + view + body);
}

void Database::Idle(int /*options*/) {
    DatabaseImpl& db = impl();
    db.conn->bumpGeneration();
    // Gives back the cache memory SQLite can spare on this connection.
    sqlite3_db_release_memory(db.conn->handle());
}

void Database::SetBusyTimeout(int milliseconds) {
    impl().connection().setBusyTimeout(milliseconds);
}

void Database::SetStatementBudget(StatementBudget budget) {
    impl().connection().setStatementBudget(budget.limit, std::move(budget.whileRunning));
}

StatementBudget Database::GetStatementBudget() const {
    const internal::Connection& conn = impl().connection();
    // The order follows the members of StatementBudget; StatementBudgetScope hands this value back
    // unchanged later.
    return {conn.statementBudget(), conn.whileRunning()};
}

StatementBudgetScope::StatementBudgetScope(Database& db, StatementBudget budget) : db_(db) {
    // Read before the new budget is set, so that nested scopes restore the outer budget step by
    // step.
    previous_ = db_.GetStatementBudget();
    db_.SetStatementBudget(std::move(budget));
}

StatementBudgetScope::~StatementBudgetScope() {
    // SetStatementBudget throws on a closed database, and an exception leaving a destructor would
    // end the program.
    if (db_.IsOpen()) {
        db_.SetStatementBudget(std::move(previous_));
    }
}

std::uint32_t Database::ChangeCounter() const {
    // The file change counter: four big-endian bytes at offset 24 of the
    // header, raised by every commit in the rollback-journal mode archives use.
    std::FILE* file = std::fopen(impl().path.c_str(), "rb");
    if (file == nullptr) {
        return 0;
    }
    unsigned char header[28] = {};
    const std::size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    // The counter fills bytes 24 to 27, so 28 bytes are needed. A shorter file gives 0, like one
    // that cannot be opened.
    if (got != sizeof header) {
        return 0;
    }
    // Widened to 32 bits before the shift, as a high byte would otherwise overflow a signed int.
    // Bytes 00 00 01 02 give 258.
    return (std::uint32_t{header[24]} << 24) | (std::uint32_t{header[25]} << 16) |
           (std::uint32_t{header[26]} << 8) | std::uint32_t{header[27]};
}

sqlite3* Database::NativeHandle() const {
    return impl().connection().handle();
}

void Idle(int /*options*/) {
    // Strong pointers are gathered under the lock and used after it is released. They keep each
    // database alive meanwhile, and other threads can open databases while SQLite frees memory.
    std::vector<std::shared_ptr<DatabaseImpl>> open;
    {
        std::lock_guard lock(openMutex());
        for (auto& w : openDatabases()) {
            if (auto db = w.lock(); db && db->isOpen()) {
                open.push_back(db);
            }
        }
    }
    for (auto& db : open) {
        db->conn->bumpGeneration();
        sqlite3_db_release_memory(db->conn->handle());
    }
}

// Makes a text literal for a statement, with inner quotes doubled: O'Brien becomes 'O''Brien'.
// Going byte by byte also works for the double-byte code pages, where the second byte of a
// character is 0x40 or higher and so is not a quote.
std::string QuoteLiteral(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out.push_back(c);
        if (c == '\'') {
            out.push_back('\'');
        }
    }
    out.push_back('\'');
    return out;
}

// Writes an OLE day number as a date literal, month first whatever the locale. 36526 gives
// #1/1/2000# and 36526.75 gives #1/1/2000 18:00:00#.
std::string DateLiteral(double oleDay) {
    auto parts = vbrt::SplitOleDate(oleDay, vbrt::OleTimeRounding::Second);
    if (!parts) {
        throwJet(JetError::InvalidArgument, "a date outside the years 100 to 9999");
    }
    const QDate& d = parts->date;
    const QTime& t = parts->time;
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "#%d/%d/%d", d.month(), d.day(), d.year());
    // The time was already rounded to whole seconds, so a value within half a second of midnight
    // is written as a date alone.
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0) {
        // Continues at n, over the closing zero of the first part. The longest result, such as
        // "#12/31/9999 23:59:59", has 20 characters and fits the buffer.
        n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), " %d:%02d:%02d",
                           t.hour(), t.minute(), t.second());
    }
    std::string out(buf, static_cast<std::size_t>(n));
    out.push_back('#');
    return out;
}

} // namespace tvx::dao
