#include "archive/records/EditRecord.h"

#include "archive/access/AccessRights.h"
#include "archive/location/ArchiveFolder.h"
#include "archive/location/VersionFile.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/KeywordCells.h"
#include "archive/store/SaveMarkers.h"
#include "archive/store/SharedArchive.h"
#include "archive/store/StoreSupport.h"
#include "pages/PageIndexRecord.h"
#include "services/messages/ErrorText.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/Transaction.h"
#include "platform/forms/BusyCursor.h"
#include "platform/forms/WaitSeconds.h"
#include "platform/vbrt/RuntimeError.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace tvx::archive {

namespace {

using services::Notice;

constexpr std::int16_t kTextWriteError = 92;
constexpr std::int16_t kTextTooManyKeywords = 12950;
constexpr std::int16_t kTextWriteProtected = 12953;
constexpr std::int16_t kTextDiskWriteError = 12859; // "Error writing to disk."

struct RecordGone {};

// A page row of the record: its number, page file and side.
struct PageRowWithSide {
    std::int16_t number = 0;
    std::int32_t imageFile = 0;
    std::int16_t side = 0;
};

QString trimmedRight(QString s) {
    while (!s.isEmpty() && s.back() == u' ') {
        s.chop(1);
    }
    return s;
}

bool hasField(const dao::Recordset& view, const char* name) {
    for (int i = 0; i < view.FieldCount(); ++i) {
        if (QString::fromStdString(view.Fields(i).Name())
                .compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool retryable(int number) {
    return number == dao::JetError::CurrentlyLocked || number == dao::JetError::WriteConflict;
}

// Why the record may not be saved now, or nothing.
std::optional<EditOutcome> refusal(const ArchiveStore& store, const EditedRecord& record) {
    auto refuse = [](const QString& message) {
        EditOutcome out;
        out.status = EditStatus::Refused;
        out.notices.push_back(Notice::warning(message));
        return out;
    };
    if (!store.IsOpen()) {
        return refuse(services::standardErrorText(dao::JetError::ObjectInvalid));
    }
    if (store.readOnly()) {
        return refuse(services::Get_Text(kTextWriteProtected));
    }
    if (!mayEditRecords(store.access())) {
        return refuse(services::standardErrorText(vbrt::PermissionDenied));
    }
    if (store.Busy()) {
        // Another change of this archive is still running.
        return refuse(services::standardErrorText(dao::JetError::CurrentlyLocked));
    }
    // The values the edit row's checks let through, checked again here: a
    // value must be there where the field requires one and must fit the
    // field's length. Refused as the database engine refuses such a value.
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const FieldDefinition& f = store.config().fields[i];
        if (f.name.isEmpty() || record.untouched[i]) {
            continue;
        }
        const QString value = trimmedRight(record.fields[i]);
        if (f.mustExist != 0 && value.trimmed().isEmpty()) {
            return refuse(services::standardErrorText(dao::JetError::RequiredFieldNull, f.name));
        }
        if (f.length > 0 && value.size() > f.length) {
            return refuse(services::standardErrorText(dao::JetError::FieldTooSmall, f.name));
        }
    }
    return std::nullopt;
}

// The record's page rows, in page order.
std::vector<PageRowWithSide> pageRows(dao::Database& db, std::int32_t connect, bool side) {
    std::vector<PageRowWithSide> rows;
    dao::Recordset rs = db.OpenRecordset(
        std::string("SELECT [Number], ImageFile") + (side ? ", Side" : "") +
            " FROM Images WHERE Connect = " + std::to_string(connect) + " ORDER BY [Number]",
        dao::RecordsetType::Snapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        PageRowWithSide row;
        row.number = static_cast<std::int16_t>(longOf(rs.Value("Number")));
        row.imageFile = longOf(rs.Value("ImageFile"));
        row.side = side ? static_cast<std::int16_t>(longOf(rs.Value("Side"))) : 0;
        rows.push_back(row);
    }
    return rows;
}

// The pages the rows hold: one for each page number.
std::int16_t pageCount(const std::vector<PageRowWithSide>& rows) {
    std::int16_t count = 0;
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        if (row == rows.begin() || std::prev(row)->number != row->number) {
            ++count;
        }
    }
    return count;
}

std::int64_t fileLength(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

} // namespace

EditOutcome Save_EditedRecord(ArchiveStore& store, const EditedRecord& record) {
    if (std::optional<EditOutcome> refused = refusal(store, record)) {
        return *refused;
    }
    services::ProgramState& s = services::programState();
    EditOutcome out;
    out.status = EditStatus::Failed;
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        out.fields[i] = trimmedRight(record.fields[i]);
    }
    BusyScope busy(store);
    store.RollbackOpenDocument();
    forms::BusyCursor hourglass;
    dao::Database& db = record.database != nullptr ? *record.database : store.database();
    const QString folder = archiveFolderPath(store.fullArchiveName()) + u'/';

    // Changes of one record by several workstations take turns from the row
    // to the last page file.
    RecordChangeLock editLock(folder);
    if (!editLock.held()) {
        // Another workstation is changing a record of this archive.
        out.notices.push_back(
            Notice::warning(services::standardErrorText(dao::JetError::CurrentlyLocked)));
        return out;
    }

    // The keywords: more than a record keeps are refused, and the record
    // keeps the ones it had.
    std::optional<QString> newCells;
    if (record.keywords != nullptr && store.cellsInUse() && !s.Settings.HideCells) {
        if (taggedCount(*record.keywords) > kMaxRecordKeywords) {
            out.notices.push_back(Notice::warning(services::Get_Text(kTextTooManyKeywords)));
        } else {
            newCells = cellTextOf(*record.keywords);
        }
    }

    // A personal hit list's record has its row elsewhere, and no marker.
    SaveMark mark(folder, record.connect, record.database == nullptr);
    if (mark.failed()) {
        out.notices.push_back(Notice::warning(services::Get_Text(kTextDiskWriteError) +
                                              QStringLiteral("\r\n") + mark.path()));
        return out;
    }

    // The row, in one transaction that also reads the page rows, so
    // the page files written are those the record has when it is saved.
    std::vector<PageRowWithSide> rows;
    std::int16_t pages = 0;
    const bool side = store.hasSideColumn() && record.database == nullptr;
    for (int tries = 1;; ++tries) {
        try {
            dao::Recordset search = db.OpenRecordset("Search", dao::RecordsetType::Table);
            search.SetLockEdits(false);
            search.SetIndex("Connect");
            dao::Transaction transaction(db);
            search.Seek("=", {dao::Variant::longValue(record.connect)});
            if (search.NoMatch()) {
                throw RecordGone{};
            }
            search.Edit();
            for (std::size_t i = 0; i < out.fields.size(); ++i) {
                const std::string column = "Field" + std::to_string(i + 1);
                if (record.untouched[i]) {
                    // Kept as it stands; the page files take it as read.
                    out.fields[i] = trimmedRight(services::fromAnsi(search.Value(column).toText()));
                    continue;
                }
                search.SetValue(column, dao::Variant::text(services::toAnsi(out.fields[i])));
            }
            search.SetValue("Changer", dao::Variant::text(services::toAnsi(s.UserName)));
            const dao::Variant changes = search.Value("Changes");
            if (!changes.isNull()) {
                search.SetValue("Changes", dao::Variant::integer(
                                               static_cast<std::int16_t>(changes.toLong() + 1)));
            }
            search.SetValue("LastChangeDateTime", dao::Variant::date(nowAsDate()));
            const bool hasCells = hasField(search, "Cells");
            if (hasCells && newCells) {
                search.SetValue("Cells", dao::Variant::text(services::toAnsi(*newCells)));
            }
            search.Update();
            search.Seek("=", {dao::Variant::longValue(record.connect)});
            out.cells.reset();
            if (hasCells && !search.NoMatch()) {
                const dao::Variant cells = search.Value("Cells");
                if (!cells.isNull()) {
                    out.cells = services::fromAnsi(cells.toText());
                }
            }
            rows = pageRows(db, record.connect, side);
            // The page files are those the page rows name: a damaged Pages
            // (Null, or a count that says otherwise) does not decide them.
            pages = pageCount(rows);
            transaction.commit();
            mark.rowCommitted();
            break;
        } catch (const RecordGone&) {
            out.notices.push_back(Notice::warning(services::Get_Text(
                kTextWriteError, QStringLiteral("#3, ") + QString::number(record.connect))));
            return out;
        } catch (const dao::DaoError& e) {
            if (!retryable(e.number()) || tries >= store.writeRetry().tries) {
                out.notices.push_back(Notice::warning(
                    services::Get_Text(kTextWriteError,
                                       QStringLiteral("#2, ") + QString::number(record.connect)) +
                    QStringLiteral("\r\n") + services::errorText(e)));
                return out;
            }
        }
        freeReadLocks(db);
        forms::Wait_Seconds(store.writeRetry().pauseSeconds, true);
    }
    freeReadLocks(db);
    out.pages = pages;

    // Then the page files, each page's first row, with the used size and
    // the change marker under the lock of the used size.
    auto rewrite = [&]() -> std::int64_t {
        std::int64_t grown = 0;
        IndexInput input;
        input.rows[kEditRow - 1] = out.fields;
        const std::string cells = out.cells ? services::toAnsi(*out.cells) : std::string();
        for (auto row = rows.begin(); row != rows.end(); ++row) {
            if (row != rows.begin() && std::prev(row)->number == row->number) {
                continue; // each page's first row
            }
            const std::int16_t p = row->number;
            const QString path = pagePathOf(store, row->imageFile);
            store.Fill_ImageIndexData_Struc(record.connect, p, row->imageFile, kEditRow, row->side,
                                            input);
            pages::ImageIndexData index = store.sharedIndexData();
            pages::ImageIndexData stored;
            if (pages::readPageIndex(path, stored) == 1) {
                index.ScanDay = stored.ScanDay;
                index.User = stored.User;
                index.setChanger(s.UserName);
                index.Changes = static_cast<std::int16_t>(stored.Changes + 1);
            }
            const std::int64_t before = fileLength(path);
            bool written = pages::writePageIndex(path, index) == 1;
            if (out.cells) {
                written = pages::writePageCells(path, cells) == 1 && written;
            }
            if (!written) {
                out.unwrittenPages << path;
            }
            grown += fileLength(path) - before;
        }
        return grown;
    };
    std::int64_t grown = 0;
    if (!store.size().RewriteAndAddUsedSize([&] { return grown = rewrite(); })) {
        // Without the lock of the used size no page file is touched: the
        // row is saved, and saving again writes them.
        for (auto row = rows.begin(); row != rows.end(); ++row) {
            if (row == rows.begin() || std::prev(row)->number != row->number) {
                out.unwrittenPages << pagePathOf(store, row->imageFile);
            }
        }
        markArchiveChanged();
    }
    out.sizeChange = grown;
    freeReadLocks(db);
    if (!out.unwrittenPages.isEmpty()) {
        out.status = EditStatus::PagesPending;
        // "Error writing to disk." and the page files that still hold the old
        // index data; the record is saved, and saving it again updates them.
        out.notices.push_back(Notice::warning(services::Get_Text(kTextDiskWriteError) +
                                              QStringLiteral("\r\n") +
                                              out.unwrittenPages.join(QStringLiteral("\r\n"))));
    } else {
        out.status = EditStatus::Saved;
        mark.pagesWritten();
    }
    return out;
}

} // namespace tvx::archive
