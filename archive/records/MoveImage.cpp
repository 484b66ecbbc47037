// Moving a page to another place in its record. The page rows, and the
// full-text hits of the pages, are renumbered in one transaction (the moving
// page parked at number -1 meanwhile, so no two rows share a number and a
// failure leaves none at -1); the page files follow after the commit. The
// transaction reads the record afresh and moves nothing when another
// workstation changed it since it was shown.

#include "archive/records/Restructure.h"

#include "archive/access/AccessRights.h"
#include "archive/location/ArchiveFolder.h"
#include "archive/location/VersionFile.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/SharedArchive.h"
#include "archive/store/StoreSupport.h"
#include "platform/dao/Transaction.h"
#include "services/messages/ErrorText.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"

#include "platform/vbrt/Conversion.h"

#include <cmath>

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextNewPosition = 13110;
constexpr std::int16_t kTextChangePosition = 13109;
constexpr std::int16_t kTextInvalidNumbers = 12294;
constexpr std::int16_t kTextWriteError = 92;
constexpr std::int16_t kTextDiskWriteError = 12859; // "Error writing to disk."
constexpr std::int32_t kNotAllowed = 70;            // permission denied

std::string num(std::int64_t v) {
    return std::to_string(v);
}

// Renumbers one page's rows of a table: `numberColumn` of the rows of the
// record (`keyColumn` = connect) from `from` to `to`; the number of rows
// changed.
long long renumber(dao::Database& db, const char* table, const char* keyColumn,
                   const char* numberColumn, std::int32_t connect, std::int32_t from,
                   std::int32_t to) {
    db.Execute(std::string("UPDATE ") + table + " SET [" + numberColumn + "] = " + num(to) +
               " WHERE [" + keyColumn + "] = " + num(connect) + " AND [" + numberColumn +
               "] = " + num(from));
    return db.RecordsAffected();
}

// The record is gone or no longer as the window showed it.
struct RecordChanged {};

// Why no page may move now, or nothing.
std::optional<RestructureOutcome> refusal(const ArchiveStore& store) {
    auto refuse = [](std::int32_t number) {
        RestructureOutcome out;
        out.error = number;
        out.notices.push_back(services::Notice::plain(services::standardErrorText(number)));
        return out;
    };
    if (store.Busy()) {
        return refuse(dao::JetError::CurrentlyLocked); // another change is still running
    }
    if (!mayMovePages(store.access())) {
        return refuse(kNotAllowed);
    }
    return std::nullopt;
}

// Moves page `oldPage` of the shown record to the position `answer` names.
RestructureOutcome movePage(ArchiveStore& store, const ShownRecord& shown, std::int32_t oldPage,
                            const QString& answer) {
    if (std::optional<RestructureOutcome> refused = refusal(store)) {
        return *refused;
    }
    RestructureOutcome out;
    if (answer.isEmpty()) {
        return out;
    }
    BusyScope busy(store);
    store.RollbackOpenDocument();
    // Changes of one record by several workstations take turns from the
    // rows to the last page file.
    const RecordChangeLock turn(archiveFolderPath(store.fullArchiveName()) + u'/');
    if (!turn.held()) {
        // Another workstation is changing a record of this archive.
        out.error = dao::JetError::CurrentlyLocked;
        out.notices.push_back(services::Notice::warning(services::standardErrorText(out.error)));
        return out;
    }
    const std::int16_t pageCount = shown.pages;
    const double value = vbrt::Val(answer);
    const double nearest = std::nearbyint(value); // halves go to the even number
    if (value < 1 || value > pageCount || oldPage < 1 || oldPage > pageCount ||
        nearest == oldPage) {
        out.error = 5;
        out.notices.push_back(services::Notice::plain(services::Get_Text(kTextInvalidNumbers)));
        return out;
    }
    const std::int32_t newPage = static_cast<std::int32_t>(nearest);
    const std::int32_t step = oldPage > newPage ? -1 : 1;
    const std::int32_t connect = shown.connect;
    const std::int32_t low = std::min(oldPage, newPage);
    const std::int32_t high = std::max(oldPage, newPage);
    dao::Database& db = store.database();

    // Page files of the pages that change place, by their old numbers.
    std::vector<PageRow> affected;
    try {
        db.Idle(dao::dbFreeLocks);
        const bool fulltext = hasTableNamed(db, "OCRIMAGES");
        dao::Transaction transaction(db);
        // The record as it is now: another workstation may have split it or
        // moved its pages since it was shown.
        dao::Recordset record =
            db.OpenRecordset("SELECT Pages FROM Search WHERE Connect = " + num(connect),
                             dao::RecordsetType::Snapshot);
        if (record.Eof()) {
            throw RecordChanged{};
        }
        const std::vector<PageRow> rows = pageRowsOf(
            db, "SELECT [Number], ImageFile FROM Images WHERE Connect = " + num(connect) +
                    " ORDER BY [Number]");
        if (longOf(record.Value("Pages")) != pageCount || !numberedInOrder(rows, pageCount)) {
            throw RecordChanged{};
        }
        for (const PageRow& row : rows) {
            if (row.number >= low && row.number <= high) {
                affected.push_back(row);
            }
        }
        auto shift = [&](const char* table, const char* key, const char* column, bool oneRow) {
            auto move = [&](std::int32_t from, std::int32_t to) {
                // Every page of the record has its row: a page row that
                // changes nothing means the record is not as read above.
                if (renumber(db, table, key, column, connect, from, to) != 1 && oneRow) {
                    throw RecordChanged{};
                }
            };
            move(oldPage, -1);
            for (std::int32_t k = oldPage + step; k != newPage + step; k += step) {
                move(k, k - step);
            }
            move(-1, newPage);
        };
        shift("Images", "Connect", "Number", true);
        if (fulltext) {
            shift("OCRImages", "Unique", "ImageNumber", false);
        }
        transaction.commit();
    } catch (const RecordChanged&) {
        out.error = dao::JetError::WriteConflict;
        out.notices.push_back(services::Notice::warning(services::Get_Text(
            kTextWriteError, QStringLiteral("#3, ") + QString::number(connect))));
        emit store.recordChanged(connect);
        return out;
    } catch (const dao::DaoError& e) {
        out.error = e.number();
        out.notices.push_back(errorNotice(e));
        return out;
    }
    out.newPage = static_cast<std::int16_t>(newPage);

    for (const PageRow& row : affected) {
        const std::int16_t moved =
            static_cast<std::int16_t>(row.number == oldPage ? newPage : row.number - step);
        const QString path = pagePathOf(store, row.imageFile);
        pages::ImageIndexData r;
        if (pages::readPageIndex(path, r) != 1) {
            continue;
        }
        r.Number = moved;
        if (pages::writePageIndex(path, r) != 1) {
            out.unwrittenPages << path;
        }
    }
    if (!out.unwrittenPages.isEmpty()) {
        // "Error writing to disk." and the page files whose index record
        // still holds the old values.
        out.notices.push_back(services::Notice::warning(
            services::Get_Text(kTextDiskWriteError) + QStringLiteral("\r\n") +
            out.unwrittenPages.join(QStringLiteral("\r\n"))));
    }
    try {
        db.Idle(dao::dbFreeLocks);
    } catch (const dao::DaoError&) {
        // Freeing read locks early is a courtesy to the other workstations;
        // the page moved all the same.
    }
    markArchiveChanged();
    emit store.pageMoved(connect, out.newPage);
    return out;
}

} // namespace

MoveQuestion prepareMoveImage(const ArchiveStore& store, const ShownRecord& shown) {
    MoveQuestion question;
    if (std::optional<RestructureOutcome> refused = refusal(store)) {
        question.refused = true;
        question.notices = refused->notices;
        return question;
    }
    question.prompt = services::Get_Text(kTextNewPosition) + QStringLiteral(" (1-") +
                      QString::number(shown.pages) + QStringLiteral(")");
    question.title = services::Get_Text(kTextChangePosition);
    return question;
}

RestructureOutcome Move_ImageTo(ArchiveStore& store, const ShownRecord& shown,
                                const QString& typedPosition) {
    return movePage(store, shown, shown.page, typedPosition);
}

RestructureOutcome Move_Image(ArchiveStore& store, const ShownRecord& shown, std::int16_t OldIndex,
                              std::int16_t NewIndex) {
    return movePage(store, shown, OldIndex, NewIndex > 0 ? QString::number(NewIndex) : QString());
}

} // namespace tvx::archive
