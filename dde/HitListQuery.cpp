#include "dde/HitListQuery.h"

#include "search/VisibleRows.h"
#include "services/text/AnsiText.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/StatementText.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace tvx::dde {
namespace {

// The longest text or row the check lets a query make or read: far past any
// field of an archive, far short of what would fill the memory.
constexpr int kMaxValueBytes = 16 << 20;

// What one row and one value of a result cost the hit list beside the
// values' bytes.
constexpr long long kRowCost = 64;
constexpr long long kValueCost = 48;

bool sameName(const char* name, std::string_view wanted) {
    return name != nullptr && std::strlen(name) == wanted.size() &&
           sqlite3_strnicmp(name, wanted.data(), static_cast<int>(wanted.size())) == 0;
}

// The authorizer of the check's connection while a client's statement is
// prepared: it may read the visible-rows view and, through it, table
// Search, and call functions. Everything else is refused and its name kept
// for the refusal.
struct ReadPolicy {
    std::string view;
    std::string refused;
};

int readVisibleRowsOnly(void* data, int action, const char* first, const char* second,
                        const char* database, const char* inner) {
    auto* policy = static_cast<ReadPolicy*>(data);
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
        return SQLITE_OK;
    case SQLITE_PRAGMA:
        // The layer reads the schema cookie to know its cached layouts are
        // current; nothing else, and no value is set.
        if (sameName(first, "schema_version") && second == nullptr) {
            return SQLITE_OK;
        }
        break;
    case SQLITE_READ:
        // The view's own columns (or its rows, as Count(*) reads them), and
        // table Search as the view reads it.
        if ((sameName(first, policy->view) && inner == nullptr &&
             (database == nullptr || sameName(database, "temp"))) ||
            (sameName(database, "main") && sameName(first, "Search") &&
             sameName(inner, policy->view))) {
            return SQLITE_OK;
        }
        break;
    default:
        break;
    }
    if (policy->refused.empty()) {
        policy->refused = first != nullptr ? first : "?";
    }
    return SQLITE_DENY;
}

// The authorizer for as long as the object lives.
class PolicyScope {
  public:
    PolicyScope(dao::Database& db, ReadPolicy& policy) : db_(db.NativeHandle()) {
        sqlite3_set_authorizer(db_, readVisibleRowsOnly, &policy);
    }
    ~PolicyScope() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
    PolicyScope(const PolicyScope&) = delete;
    PolicyScope& operator=(const PolicyScope&) = delete;

  private:
    sqlite3* db_;
};

QString refusal(const errors::NumberedError& e) {
    return QString::number(e.number()) + QStringLiteral(": ") +
           QString::fromStdString(e.description());
}

QString refusal(int number, const std::string& insert = {}) {
    return refusal(dao::DaoError(number, dao::jetErrorText(number, insert)));
}

QStringList columnsOf(dao::Recordset& rows) {
    QStringList names;
    for (int i = 0; i < rows.FieldCount(); ++i) {
        names << QString::fromStdString(rows.Fields(i).Name());
    }
    return names;
}

} // namespace

QString clientStatement(const QString& select) {
    bool lossy = false;
    const std::string bytes = codepage::fromQString(select, 1252, &lossy);
    if (lossy) {
        // A character the archive cannot hold would become another one.
        dao::throwJet(dao::JetError::SyntaxErrorInExpression, std::string(bytes));
    }
    dao::ReadThrough how;
    how.table = "Search";
    how.view = search::kVisibleRowsView.toStdString();
    how.key = "Connect";
    return codepage::toQString(dao::ReadThroughView(bytes, how), 1252);
}

CheckedQuery HitListQueryCheck::check(const QString& databasePath, const QString& select,
                                      std::int16_t userLevel, const dao::StatementBudget& budget) {
    if (running_) {
        // Not expected: the DDE server serves one command at a time.
        CheckedQuery refused;
        refused.error = refusal(dao::JetError::CurrentlyLocked);
        return refused;
    }
    struct Running {
        HitListQueryCheck& check;
        explicit Running(HitListQueryCheck& c) : check(c) { check.running_ = true; }
        ~Running() {
            check.running_ = false;
            if (check.closeWhenDone_) {
                check.close();
            }
        }
    } running(*this);
    try {
        return run(databasePath, select, userLevel, budget);
    } catch (const errors::NumberedError& e) {
        CheckedQuery refused;
        refused.error = refusal(e);
        return refused;
    } catch (const std::bad_alloc&) {
        CheckedQuery refused;
        refused.error = refusal(dao::JetError::ResourceExceeded);
        return refused;
    } catch (const std::exception& e) {
        // Not expected of the database layer; still a refusal, never the
        // end of the program another program drives.
        CheckedQuery refused;
        refused.error = QString::fromLocal8Bit(e.what());
        return refused;
    }
}

void HitListQueryCheck::close() {
    if (running_) {
        closeWhenDone_ = true; // the statement that runs now is on it
        return;
    }
    release();
}

void HitListQueryCheck::release() {
    closeWhenDone_ = false;
    if (db_.IsOpen()) {
        db_.Close();
    }
    db_ = {};
    databasePath_.clear();
    searchColumns_.clear();
}

void HitListQueryCheck::openFor(const QString& databasePath) {
    const std::filesystem::path path = services::filePath(databasePath);
    std::error_code ec;
    if (db_.IsOpen() && databasePath_ == databasePath &&
        std::filesystem::equivalent(db_.Name(), path, ec)) {
        return; // the same file: the connection serves again
    }
    release();
    dao::OpenOptions options;
    options.readOnly = true;
    db_ = dao::Database::Open(path, options);
    databasePath_ = databasePath;
    sqlite3* handle = db_.NativeHandle();
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
}

CheckedQuery HitListQueryCheck::run(const QString& databasePath, const QString& select,
                                    std::int16_t userLevel, const dao::StatementBudget& budget) {
    CheckedQuery result;
    const QString statement = clientStatement(select); // refuses before any file is opened
    openFor(databasePath);
    // The layer learns the layouts of table Search and of the view before
    // the authorizer stands.
    search::prepareVisibleRows(db_, userLevel);
    {
        dao::Recordset layout =
            db_.OpenRecordset("SELECT * FROM Search WHERE 1=0", dao::RecordsetType::Snapshot);
        searchColumns_ = columnsOf(layout);
        dao::Recordset view = db_.OpenRecordset(
            "SELECT * FROM [" + search::kVisibleRowsView.toStdString() + "] WHERE 1=0",
            dao::RecordsetType::Snapshot);
    }

    ReadPolicy policy;
    policy.view = search::kVisibleRowsView.toStdString();
    try {
        PolicyScope reading(db_, policy);
        dao::StatementBudgetScope bounded(db_, budget);
        // Streamed: each row is looked at and let go, so a result of any
        // size costs no memory here.
        dao::Recordset rows = db_.OpenRecordset(codepage::fromQString(statement, 1252),
                                                dao::RecordsetType::ForwardOnly);
        const QStringList given = columnsOf(rows);
        for (const QString& column : searchColumns_) {
            if (!given.contains(column, Qt::CaseInsensitive)) {
                // The rows lack a column the hit list and the record shown
                // read: as though the query named a field it does not have.
                result.error = refusal(dao::JetError::TooFewParameters, column.toStdString());
                return result;
            }
        }
        const int fields = rows.FieldCount();
        while (!rows.Eof()) {
            ++result.rows;
            result.bytes += kRowCost;
            for (int i = 0; i < fields; ++i) {
                const dao::Variant value = rows.Fields(i).Value();
                result.bytes += kValueCost + static_cast<long long>(value.rawText().size() +
                                                                    value.bytes().size());
            }
            if (result.bytes > kMaxClientResultBytes) {
                result.error = refusal(dao::JetError::ResourceExceeded);
                return result;
            }
            rows.MoveNext();
        }
    } catch (const errors::NumberedError& e) {
        if (!policy.refused.empty()) {
            // The engine's own words ("access to ... is prohibited") are no
            // message for a user; the thing the statement may not read is.
            result.error = refusal(dao::JetError::NoReadPermission, policy.refused);
        } else {
            result.error = refusal(e);
        }
        return result;
    }
    result.sql = statement;
    return result;
}

} // namespace tvx::dde
