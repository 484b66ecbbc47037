/*
 * Merges neighbouring records with equal keys, in three stages whose order matters. First the runs
 * are formed and the page rows and index records of all absorbed records are read into memory.
 * Then one transaction renumbers the page rows, moves the word hits, deletes the absorbed rows and
 * sets the new page counts, while the changed index records are only collected. Last, after the
 * commit, those records go into the page files, since a file write could not be rolled back with
 * the database.
 */
#include "archive/records/CombineRecords.h"

#include "archive/location/VersionFile.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/StoreSupport.h"
#include "pages/PageIndexRecord.h"
#include "services/messages/ErrorText.h"
#include "services/text/TextLookup.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/Transaction.h"
#include "platform/vbrt/Trim.h"

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextErrorReading = 264;     // "Error reading file /$"
constexpr std::int16_t kTextDiskWriteError = 12859; // "Error writing to disk."

std::string num(std::int64_t v) {
    return std::to_string(v);
}

// One absorbed record and where its pages go.
struct Absorbed {
    std::int32_t connect = 0;
    std::vector<PageRow> pages;
    std::vector<pages::ImageIndexData> records; // one per page, as read
};

// The record that stays and those it takes in; the order of absorbed decides the order in which
// their pages are appended.
struct Run {
    std::int32_t first = 0;
    std::vector<Absorbed> absorbed;
};

// Records 1 to 6 with keys A, A, none, A, B, B give the runs 1 with 2, 4 alone, and 5 with 6.
// Record 4 does not join the first run because the row without a key lies between them.
std::vector<Run> runsOf(const std::vector<CombineRow>& rows) {
    std::vector<Run> runs;
    // Points at the key of the current run's first row inside rows, so rows must stay unchanged
    // while the loop runs.
    const std::optional<QString>* key = nullptr;
    for (const CombineRow& row : rows) {
        if (!row.key) {
            key = nullptr; // no value: no run, and the run before ends
            continue;
        }
        if (key != nullptr && *key == row.key) {
            runs.back().absorbed.push_back({row.connect, {}, {}});
            continue;
        }
        runs.push_back({row.connect, {}});
        key = &row.key;
    }
    // A run of one row has nothing to take in; dropping it here lets the caller treat an empty
    // list as no work.
    std::erase_if(runs, [](const Run& run) { return run.absorbed.empty(); });
    return runs;
}

} // namespace

// " Smith " and "SMITH" both give SMITH. A text of blanks gives an empty key, which is still a
// key: neighbouring blank values form a run, unlike Null ones.
std::optional<QString> combineKey(const dao::Variant& value, int codePage) {
    if (value.isNull()) {
        return std::nullopt;
    }
    const QString text = value.isText() ? codepage::toQString(value.rawText(), codePage)
                                        : QString::fromStdString(value.toText());
    return vbrt::Trim(text.toUpper());
}

CombineOutcome Combine_Records(ArchiveStore& store, const CombineRequest& request) {
    CombineOutcome out;
    std::vector<Run> runs = runsOf(request.rows);
    if (runs.empty()) {
        return out;
    }
    // Has to be tested before the BusyScope below, which marks the store as busy for this very
    // change.
    if (store.Busy()) {
        out.error = dao::JetError::CurrentlyLocked;
        // Another change of this archive is still running.
        out.notices.push_back(
            services::Notice::plain(services::standardErrorText(dao::JetError::CurrentlyLocked)));
        return out;
    }
    BusyScope busy(store);
    store.RollbackOpenDocument();
    dao::Database& db = request.database != nullptr ? *request.database : store.database();
    const auto failed = [&](const dao::DaoError& e) {
        out.error = e.number();
        out.notices.push_back(errorNotice(e));
        // The counts were raised inside the transaction that is now rolled back, so they must not
        // reach the caller.
        out.recordsKept = out.recordsRemoved = out.pagesMoved = 0;
        return out;
    };

    // Every page that moves, and its page file's index record, before
    // anything changes.
    try {
        db.Idle(dao::dbFreeLocks);
        for (Run& run : runs) {
            for (Absorbed& a : run.absorbed) {
                a.pages = pageRowsOf(db, "SELECT [Number], ImageFile FROM Images WHERE Connect = " +
                                             num(a.connect) + " ORDER BY [Number]");
                for (const PageRow& page : a.pages) {
                    const QString path = pagePathOf(store, page.imageFile);
                    pages::ImageIndexData record;
                    const std::int16_t rc = pages::readPageIndex(path, record);
                    // 1 is the success code; any other result is handed on as the error.
                    if (rc != 1) {
                        out.error = rc;
                        // Nothing is combined yet: no page file gets
                        // another page's index record.
                        out.notices.push_back(
                            services::Notice::warning(services::Get_Text(kTextErrorReading, path)));
                        return out;
                    }
                    // Pushed once per page row, so records[p] belongs to pages[p]; the transaction
                    // loop pairs them by position.
                    a.records.push_back(record);
                }
            }
        }
    } catch (const dao::DaoError& e) {
        return failed(e);
    }

    // The rows, in one transaction.
    struct PageWrite {
        QString path;
        pages::ImageIndexData record;
    };
    // Filled inside the transaction but used only after its commit, so a rollback leaves every
    // page file untouched.
    std::vector<PageWrite> writes;
    try {
        const bool fulltext = hasTableNamed(db, "OCRIMAGES");
        const bool capture = hasTableNamed(db, "ASCENT");
        dao::Transaction transaction(db);
        for (const Run& run : runs) {
            dao::Recordset first =
                db.OpenRecordset("SELECT Pages FROM Search WHERE Connect = " + num(run.first),
                                 dao::RecordsetType::Snapshot);
            if (first.Eof()) {
                continue; // gone meanwhile: its run combines nothing
            }
            // The offset for the next absorbed record's page numbers. With 3 pages in the first
            // record, an absorbed one with pages 1 and 2 gets 4 and 5, and the next one starts at
            // 6.
            std::int32_t running = longOf(first.Value("Pages"));
            for (const Absorbed& a : run.absorbed) {
                for (std::size_t p = 0; p < a.pages.size(); ++p) {
                    const PageRow& page = a.pages[p];
                    const std::int32_t number = running + page.number;
                    // Finds the row by its old record and page number. Rows sharing a page number
                    // all move with the first such statement, and a repeat then matches nothing.
                    db.Execute("UPDATE Images SET Connect = " + num(run.first) + ", [Number] = " +
                               num(number) + " WHERE Connect = " + num(a.connect) +
                               " AND [Number] = " + num(page.number));
                    PageWrite write{pagePathOf(store, page.imageFile), a.records[p]};
                    write.record.Connect = run.first;
                    write.record.Number = static_cast<std::int16_t>(number);
                    writes.push_back(std::move(write));
                }
                // Must run before running is advanced below, so that word hits are shifted by the
                // same amount as their pages.
                if (fulltext) {
                    // The words of the moved pages are found in the record
                    // that holds them now.
                    db.Execute("UPDATE OCRImages SET [Unique] = " + num(run.first) +
                               ", ImageNumber = ImageNumber + " + num(running) +
                               " WHERE [Unique] = " + num(a.connect));
                }
                if (capture) {
                    db.Execute("DELETE FROM Ascent WHERE Connect = " + num(a.connect));
                }
                if (!a.pages.empty()) {
                    // Advances by the last page number, not by the number of rows, so gaps cause
                    // no clash: pages 1 and 3 move the offset on by 3.
                    running += a.pages.back().number;
                }
                db.Execute("DELETE FROM Search WHERE Connect = " + num(a.connect));
                // Read straight after the delete from Search, whose count it is; an absorbed
                // record whose row was already gone adds 0.
                out.recordsRemoved += static_cast<int>(db.RecordsAffected());
                out.pagesMoved += static_cast<int>(a.pages.size());
            }
            db.Execute("UPDATE Search SET Pages = " + num(running) +
                       " WHERE Connect = " + num(run.first));
            ++out.recordsKept;
        }
        transaction.commit();
    } catch (const dao::DaoError& e) {
        return failed(e);
    }

    for (const PageWrite& write : writes) {
        // A refused file does not stop the others. The database is already committed, so error
        // stays 0 and the caller learns of it from unwrittenPages and the notice.
        if (pages::writePageIndex(write.path, write.record) != 1) {
            out.unwrittenPages << write.path;
        }
    }
    if (!out.unwrittenPages.isEmpty()) {
        // "Error writing to disk." and the page files whose index record
        // still holds the old values.
        out.notices.push_back(services::Notice::warning(
            services::Get_Text(kTextDiskWriteError) + QStringLiteral("\r\n") +
            out.unwrittenPages.join(QStringLiteral("\r\n"))));
    }
    freeReadLocks(db);
    // Reached only after a commit, and also when some page files refused, because the rows have
    // changed either way.
    markArchiveChanged();
    return out;
}

} // namespace tvx::archive
