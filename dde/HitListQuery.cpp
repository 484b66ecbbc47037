#include "dde/HitListQuery.h"
#include "services/text/AnsiText.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/Database.h"

#include <QFile>

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <string_view>

namespace tvx::dde {
namespace {

bool sameName(const char* name, std::string_view wanted) {
    return name != nullptr && std::strlen(name) == wanted.size() &&
           sqlite3_strnicmp(name, wanted.data(), static_cast<int>(wanted.size())) == 0;
}

// Pragmas the database layer reads the schema with; none of them is let
// change a value.
bool isSchemaPragma(const char* name, const char* value) {
    constexpr std::array<std::string_view, 6> reading = {
        "table_info", "table_xinfo", "index_list", "index_info", "index_xinfo", "foreign_key_list"};
    for (std::string_view pragma : reading) {
        if (sameName(name, pragma)) {
            return true;
        }
    }
    return value == nullptr && (sameName(name, "schema_version") || sameName(name, "journal_mode"));
}

// Reading table Search and the schema (which the layer reads to translate
// the statement), calling functions, and nothing else.
int readSearchOnly(void* /*unused*/, int action, const char* first, const char* second,
                   const char* /*database*/, const char* /*trigger*/) {
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
        return SQLITE_OK;
    case SQLITE_READ:
        return sameName(first, "Search") || sameName(first, "sqlite_schema") ||
                       sameName(first, "sqlite_master")
                   ? SQLITE_OK
                   : SQLITE_DENY;
    case SQLITE_PRAGMA:
        return isSchemaPragma(first, second) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

bool startsWithSelect(const QString& query) {
    const QString trimmed = query.trimmed();
    return trimmed.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
           (trimmed.size() == 6 || trimmed.at(6).isSpace() || trimmed.at(6) == u'*');
}

} // namespace

search::Query clientQuery(const QString& select, std::int16_t userLevel) {
    return search::Query::statement(select).hideHiddenRecords(userLevel <=
                                                              search::kHiddenRecordLevel);
}

CheckedQuery Check_HitListQuery(const QString& databasePath, const search::Query& query,
                                const dao::StatementBudget& budget) {
    CheckedQuery result;
    try {
        QString sql = query.sql(); // written once; the hit list runs this text
        if (!startsWithSelect(sql)) {
            result.error = QStringLiteral("Only a SELECT over table Search is accepted.");
            return result;
        }
        bool lossy = false;
        const std::string bytes = codepage::fromQString(sql, 1252, &lossy);
        if (lossy) {
            result.error = QStringLiteral("The query holds characters the archive cannot store.");
            return result;
        }
        dao::OpenOptions options;
        options.readOnly = true;
        dao::Database db = dao::Database::Open(services::filePath(databasePath), options);
        // The layer learns table Search's columns before the authorizer
        // stands; a query that names any other table then fails on its
        // schema lookup as well.
        QStringList searchColumns;
        {
            dao::Recordset layout =
                db.OpenRecordset("SELECT * FROM Search WHERE 1=0", dao::RecordsetType::Snapshot);
            for (int i = 0; i < layout.FieldCount(); ++i) {
                searchColumns << QString::fromStdString(layout.Fields(i).Name());
            }
        }
        sqlite3_set_authorizer(db.NativeHandle(), readSearchOnly, nullptr);
        // The whole query runs here, on a connection of its own, so one
        // that would hold the program for long is stopped by the budget
        // before the hit list runs it.
        db.SetStatementBudget(budget);
        dao::Recordset rows = db.OpenRecordset(bytes, dao::RecordsetType::Snapshot);
        rows.RecordCount();
        QStringList given;
        for (int i = 0; i < rows.FieldCount(); ++i) {
            given << QString::fromStdString(rows.Fields(i).Name());
        }
        rows.Close();
        db.Close();
        for (const QString& column : searchColumns) {
            if (!given.contains(column, Qt::CaseInsensitive)) {
                result.error = QStringLiteral("The query's rows lack column %1 of table Search, "
                                              "which the hit list shows.")
                                   .arg(column);
                return result;
            }
        }
        result.sql = sql;
    } catch (const errors::NumberedError& e) {
        result.error = QString::number(e.number()) + QStringLiteral(": ") +
                       QString::fromStdString(e.description());
    } catch (const std::exception& e) {
        // Not expected of the database layer; still a refusal, never the
        // end of the program another program drives.
        result.error = QString::fromLocal8Bit(e.what());
    }
    return result;
}

} // namespace tvx::dde
