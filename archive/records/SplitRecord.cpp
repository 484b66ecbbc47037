// Splitting a record at a page: the pages before it stay, the page and all
// after it become a new record with the same index fields and the keywords
// those pages carry.
//
// Every database change (the shortened old row, the new row, its capture
// row, the full-text hits and the page rows) lies in one transaction, so
// another workstation sees the record either whole or split, and a failure
// leaves it as it was. The transaction reads the record's page count and
// page rows afresh: when another workstation changed the record since it
// was shown (or its rows are not numbered 1 to its page count), nothing is
// split and the window is told to show the record again. The page files'
// index records are rewritten only after the commit: a page file never
// names a record the database lacks.

#include "archive/records/Restructure.h"

#include "archive/access/AccessRights.h"
#include "archive/location/ArchiveFolder.h"
#include "archive/location/VersionFile.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/KeywordCells.h"
#include "archive/store/SharedArchive.h"
#include "archive/store/StoreSupport.h"
#include "pages/PageIndexRecord.h"
#include "platform/dao/Transaction.h"
#include "services/messages/ErrorText.h"
#include "services/state/ProgramState.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"

#include "platform/forms/BusyCursor.h"
#include "platform/forms/WaitSeconds.h"

#include <algorithm>
#include <optional>

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextWriteError = 92;
constexpr std::int16_t kTextDiskWriteError = 12859; // "Error writing to disk."
constexpr std::int32_t kNotAllowed = 70;            // permission denied
constexpr std::int32_t kBusy = 3218;                // another restructuring runs

// A failure of one try that another try may get past.
bool retryable(int number) {
    return number == dao::JetError::CurrentlyLocked || number == dao::JetError::WriteConflict;
}

struct IllegalConnect {};
struct RecordGone {};
struct RecordChanged {};

bool hasField(const dao::Recordset& view, const char* name) {
    for (int i = 0; i < view.FieldCount(); ++i) {
        if (QString::fromStdString(view.Fields(i).Name())
                .compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

std::string num(std::int64_t v) {
    return std::to_string(v);
}

// The keywords of the pages a split hands to the new record, as its Cells:
// the text they carry, or where they carry different ones every number one
// of them names, in page order, as many as a record keeps. None when no
// page carries a keyword.
std::optional<std::string> cellsOfPages(const ArchiveStore& store, const std::vector<PageRow>& rows,
                                        std::int16_t from) {
    std::vector<std::string> texts;
    for (const PageRow& row : rows) {
        if (row.number >= from) {
            std::string cells = pages::readPageCells(pagePathOf(store, row.imageFile));
            if (!cells.empty() && std::find(texts.begin(), texts.end(), cells) == texts.end()) {
                texts.push_back(std::move(cells));
            }
        }
    }
    if (texts.size() <= 1) {
        return texts.empty() ? std::nullopt : std::optional<std::string>(texts.front());
    }
    std::vector<std::int32_t> numbers;
    for (const std::string& text : texts) {
        for (const std::int32_t n : cellPositionsOf(services::fromAnsi(text))) {
            if (std::find(numbers.begin(), numbers.end(), n) == numbers.end() &&
                numbers.size() < static_cast<std::size_t>(kMaxRecordKeywords)) {
                numbers.push_back(n);
            }
        }
    }
    std::string merged = "@";
    for (const std::int32_t n : numbers) {
        merged += std::to_string(n) + '@';
    }
    return merged;
}

} // namespace

RestructureOutcome Split_Record(ArchiveStore& store, const SplitRequest& request) {
    RestructureOutcome out;
    services::ProgramState& s = services::programState();
    auto fail = [&](std::int32_t number, const QString& message) {
        out.error = number;
        out.notices.push_back(services::Notice::warning(message));
        return out;
    };
    if (store.Busy()) {
        return fail(kBusy, services::standardErrorText(kBusy));
    }
    if (!maySplitRecords(store.access())) {
        return fail(kNotAllowed, services::standardErrorText(kNotAllowed));
    }
    const std::int16_t S = request.SplitPage;
    const std::int16_t N = request.PageCount;
    // A split page past the record's end would leave the old record with
    // more pages than rows and a new record without any.
    if (S <= 1 || S > N) {
        return fail(5, services::Get_Text(12459));
    }
    BusyScope busy(store);
    store.RollbackOpenDocument();
    forms::BusyCursor hourglass;
    // Changes of one record by several workstations take turns from the
    // rows to the last page file.
    const RecordChangeLock turn(archiveFolderPath(store.fullArchiveName()) + u'/');
    if (!turn.held()) {
        // Another workstation is changing a record of this archive.
        out.error = dao::JetError::CurrentlyLocked;
        out.notices.push_back(services::Notice::warning(services::standardErrorText(out.error)));
        return out;
    }
    dao::Database& db = request.Database != nullptr ? *request.Database : store.database();
    const std::int32_t oldConnect = request.OldConnect;
    const bool personal = request.PersonalList;
    const QString recordGone =
        services::Get_Text(kTextWriteError, QStringLiteral("#3, ") + QString::number(oldConnect));

    bool fulltext = false;
    bool ascent = false;
    try {
        db.Idle(dao::dbFreeLocks);
        fulltext = !personal && hasTableNamed(db, "OCRIMAGES");
        ascent = !personal && store.ascentPresent() && hasTableNamed(db, "ASCENT");
    } catch (const dao::DaoError& e) {
        return fail(e.number(), services::errorText(e));
    }

    std::int32_t newConnect = 0;
    std::vector<PageRow> staying;
    int tries = 0;
    for (;;) {
        ++tries;
        try {
            dao::Recordset search = db.OpenRecordset("Search", dao::RecordsetType::Table);
            search.SetLockEdits(false);
            search.SetIndex("Connect");
            dao::Transaction transaction(db);
            search.Seek("=", {dao::Variant::longValue(oldConnect)});
            if (search.NoMatch()) {
                throw RecordGone{};
            }
            // The record as it is now, not as the window showed it.
            const std::vector<PageRow> current = pageRowsOf(
                db, "SELECT [Number], ImageFile FROM Images WHERE Connect = " + num(oldConnect) +
                        " ORDER BY [Number]");
            if (longOf(search.Value("Pages")) != N || !numberedInOrder(current, N)) {
                throw RecordChanged{};
            }
            // The new record's keywords are those its pages carry, so a
            // keyword search finds it as it found the old one.
            const std::optional<std::string> newCells =
                hasField(search, "Cells") ? cellsOfPages(store, current, S) : std::nullopt;
            std::array<dao::Variant, 5> oldFields;
            for (std::size_t i = 0; i < oldFields.size(); ++i) {
                oldFields[i] = search.Value("Field" + std::to_string(i + 1));
            }
            dao::Variant fromFolder = personal ? search.Value("FromFolder") : dao::Variant();
            const double now = nowAsDate();
            const std::string user = services::toAnsi(s.UserName);

            search.Edit();
            search.SetValue("Pages", dao::Variant::integer(static_cast<std::int16_t>(S - 1)));
            search.SetValue("Changer", user);
            search.SetValue("Changes", dao::Variant::integer(static_cast<std::int16_t>(
                                           longOf(search.Value("Changes")) + 1)));
            search.SetValue("LastChangeDateTime", dao::Variant::date(now));
            search.Update();

            search.AddNew();
            for (std::size_t i = 0; i < oldFields.size(); ++i) {
                if (!oldFields[i].isNull()) {
                    search.SetValue("Field" + std::to_string(i + 1),
                                    dao::Variant::text(oldFields[i].toText()));
                }
            }
            const int moving = N - S + 1;
            search.SetValue("Pages", dao::Variant::integer(static_cast<std::int16_t>(moving)));
            search.SetValue("ScanDateTime", dao::Variant::date(now));
            search.SetValue("UserName", user);
            search.SetValue("LastChangeDateTime", dao::Variant::date(now));
            search.SetValue("Changer", "");
            search.SetValue("Changes", dao::Variant::integer(0));
            search.SetValue("Note", "    ");
            if (newCells) {
                search.SetValue("Cells", dao::Variant::text(*newCells));
            }
            if (personal) {
                search.SetValue("FromFolder", fromFolder);
                search.SetValue("FromUser", user);
                search.SetValue("SendDate", dao::Variant::date(now));
            }
            newConnect = longOf(search.Value("Connect"));
            if (newConnect < 0) {
                search.CancelUpdate();
                throw IllegalConnect{};
            }
            search.Update();

            if (ascent) {
                dao::Recordset capture = db.OpenRecordset("Ascent", dao::RecordsetType::Table);
                capture.SetIndex("Connect");
                capture.Seek("=", {dao::Variant::longValue(oldConnect)});
                if (!capture.NoMatch()) {
                    // Only a library's capture table has the encryption mark.
                    const bool crypted = hasField(capture, "Crypt");
                    dao::Variant crypt = crypted ? capture.Value("Crypt") : dao::Variant();
                    dao::Variant docClass = capture.Value("DokuClass");
                    dao::Variant fields = capture.Value("IndexFields");
                    capture.AddNew();
                    capture.SetValue("Connect", dao::Variant::longValue(newConnect));
                    if (crypted) {
                        capture.SetValue("Crypt", crypt);
                    }
                    capture.SetValue("DokuClass", docClass);
                    capture.SetValue("IndexFields", fields);
                    capture.Update();
                }
            }
            if (fulltext) {
                db.Execute("UPDATE OCRImages SET [Unique] = " + num(newConnect) +
                           " WHERE [Unique] = " + num(oldConnect) +
                           " AND ImageNumber >= " + num(S));
                db.Execute("UPDATE OCRImages SET ImageNumber = ImageNumber - " + num(S - 1) +
                           " WHERE [Unique] = " + num(newConnect));
            }
            // One statement moves the pages: the new Connect is free, so no
            // two rows of a record ever share a number.
            db.Execute("UPDATE Images SET Connect = " + num(newConnect) +
                       ", [Number] = [Number] - " + num(S - 1) +
                       " WHERE Connect = " + num(oldConnect) + " AND [Number] >= " + num(S));
            if (db.RecordsAffected() != moving) {
                throw RecordChanged{};
            }
            staying = pageRowsOf(db, "SELECT [Number], ImageFile FROM Images WHERE Connect = " +
                                         num(oldConnect) + " ORDER BY [Number]");
            transaction.commit();
            break;
        } catch (const RecordGone&) {
            // Nothing was written; the split reports the record, not an error.
            return fail(0, recordGone);
        } catch (const RecordChanged&) {
            // Nothing was written: the window shows the record as it is now.
            fail(dao::JetError::WriteConflict, recordGone);
            emit store.recordChanged(oldConnect);
            return out;
        } catch (const IllegalConnect&) {
            if (tries >= store.splitRetry().tries) {
                return fail(kTextWriteError,
                            services::Get_Text(kTextWriteError, QStringLiteral("#1, ") +
                                                                    QString::number(newConnect)));
            }
            // The new row was rolled back; the user hears of it, and the
            // split is tried again.
            out.notices.push_back(services::Notice::plain(
                QStringLiteral("Illegal connect detected. Will try again!")));
        } catch (const dao::DaoError& e) {
            if (!retryable(e.number()) || tries >= store.splitRetry().tries) {
                return fail(e.number(),
                            services::Get_Text(kTextWriteError, QStringLiteral("#2, ") +
                                                                    QString::number(oldConnect)) +
                                QStringLiteral("\r\n") + services::errorText(e));
            }
        }
        freeReadLocks(db);
        forms::Wait_Seconds(store.splitRetry().pauseSeconds, true);
    }
    out.newConnect = newConnect;

    // The page files follow the committed rows.
    const std::int32_t today = pages::todayDayNumber();
    const QString changer = s.UserName;
    for (const PageRow& row : staying) {
        const QString path = pagePathOf(store, row.imageFile);
        pages::ImageIndexData r;
        if (pages::readPageIndex(path, r) != 1) {
            continue; // never written from another page's data
        }
        r.ChangeDay = today;
        r.Changes = static_cast<std::int16_t>(r.Changes + 1);
        r.setChanger(changer);
        if (pages::writePageIndex(path, r) != 1) {
            out.unwrittenPages << path;
        }
    }
    std::vector<PageRow> moved;
    try {
        moved = pageRowsOf(db, "SELECT [Number], ImageFile FROM Images WHERE Connect = " +
                                   num(newConnect) + " ORDER BY [Number]");
    } catch (const dao::DaoError&) {
        // Page rows that cannot be read are skipped without a message, as a
        // page without its row is; the split itself is committed.
    }
    for (const PageRow& row : moved) {
        const QString path = pagePathOf(store, row.imageFile);
        pages::ImageIndexData r;
        if (pages::readPageIndex(path, r) != 1) {
            continue;
        }
        r.Connect = newConnect;
        r.Number = row.number;
        r.setChanger(QString());
        r.Changes = 0;
        if (pages::writePageIndex(path, r) != 1) {
            out.unwrittenPages << path;
        }
    }
    freeReadLocks(db);
    if (!out.unwrittenPages.isEmpty()) {
        // "Error writing to disk." and the page files whose index record
        // still holds the old values.
        out.notices.push_back(services::Notice::warning(
            services::Get_Text(kTextDiskWriteError) + QStringLiteral("\r\n") +
            out.unwrittenPages.join(QStringLiteral("\r\n"))));
    }
    markArchiveChanged();
    emit store.recordSplit(oldConnect, newConnect);
    return out;
}

} // namespace tvx::archive
