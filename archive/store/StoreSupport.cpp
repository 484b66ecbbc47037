/*
 * Shared helpers for the store's operations: reading rows and values from the database, building
 * page paths, and the steps that follow a change. pageRowsOf() and numberedInOrder() work as a
 * pair, the first loading the rows in the order its statement gives and the second checking their
 * numbering against an expected page count.
 */
#include "archive/store/StoreSupport.h"

#include "archive/location/ArchiveFolder.h"
#include "archive/location/PagePaths.h"
#include "archive/location/VersionFile.h"
#include "archive/store/ArchiveStore.h"
#include "services/messages/ErrorText.h"

#include "platform/errors/NumberedError.h"
#include "platform/vbrt/OleDate.h"

#include <QDateTime>

namespace tvx::archive {

QString pagePathOf(const ArchiveStore& store, std::int32_t number) {
    return archive::Get_ImagePath(archiveFolderPath(store.fullArchiveName()), number);
}

double nowAsDate() {
    return vbrt::ToOleDate(QDateTime::currentDateTime());
}

std::int32_t longOf(const dao::Variant& v) {
    return v.isNull() ? 0 : v.toLong();
}

// The table's name is upper-cased before comparing but `upperName` is not, so it has to be passed
// in capitals or nothing matches.
bool hasTableNamed(dao::Database& db, const char* upperName) {
    for (const dao::TableDef& t : db.TableDefs()) {
        if (QString::fromStdString(t.Name()).toUpper() == QLatin1String(upperName)) {
            return true;
        }
    }
    return false;
}

std::vector<PageRow> pageRowsOf(dao::Database& db, const std::string& sql) {
    std::vector<PageRow> rows;
    dao::Recordset rs = db.OpenRecordset(sql, dao::RecordsetType::Snapshot);
    while (!rs.Eof()) {
        // A Null in either column is stored as 0, and a page number of 0 then fails
        // numberedInOrder().
        rows.push_back(
            {static_cast<std::int16_t>(longOf(rs.Value("Number"))), longOf(rs.Value("ImageFile"))});
        rs.MoveNext();
    }
    return rows;
}

bool numberedInOrder(const std::vector<PageRow>& rows, std::int32_t pages) {
    if (static_cast<std::int32_t>(rows.size()) != pages) {
        return false;
    }
    // With the count already equal, comparing each row to its place rules out gaps and duplicates:
    // 1, 2, 4 for three pages fails at the third row, and 1, 1, 2 at the second.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].number != static_cast<std::int32_t>(i + 1)) {
            return false;
        }
    }
    return true;
}

// Only database errors are swallowed; an exception of another type still reaches the caller.
void freeReadLocks(dao::Database& db) {
    try {
        db.Idle(dao::dbFreeLocks);
    } catch (const dao::DaoError&) {
        // Only a courtesy to the other workstations (see the header).
    }
}

void markArchiveChanged() {
    try {
        Update_VersionFile();
    } catch (const errors::NumberedError&) {
        // The marker's errors are not reported (see the header).
    }
}

services::Notice errorNotice(const std::exception& failure) {
    return services::Notice::warning(services::errorText(failure));
}

} // namespace tvx::archive
