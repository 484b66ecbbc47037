#include "archive/records/AddDocuments.h"

#include "archive/access/AccessRights.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/RollbackGuard.h"
#include "archive/store/StoreSupport.h"
#include "pages/PageIndexRecord.h"
#include "services/messages/ErrorText.h"
#include "services/state/ProgramState.h"
#include "services/text/AnsiText.h"
#include "services/text/TextLookup.h"

#include "platform/dao/DaoError.h"
#include "platform/forms/WaitSeconds.h"

#include <algorithm>
#include <optional>

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextTooManyKeywords = 12950;
constexpr int kMaxCells = 40;
constexpr std::int16_t kTextWriteError = 92;

// Runs `attempt` until it goes through, tried again while the engine
// refuses it; `undo` clears what a failed attempt left behind, so a retry
// never adds a row twice. `failedTries` runs over the caller's whole call.
// The engine's last complaint when the tries ran out, nothing when the
// attempt went through.
template <typename Attempt, typename Undo>
std::optional<QString> tryRepeatedly(ArchiveStore& store, int& failedTries, Attempt&& attempt,
                                     Undo&& undo) {
    for (;;) {
        QString lastError;
        try {
            store.database().Idle(dao::dbFreeLocks);
            attempt();
            return std::nullopt;
        } catch (const dao::DaoError& e) {
            lastError = services::errorText(e);
            try {
                undo();
            } catch (const std::exception&) {
                // The attempt's own error is the one reported; the next try
                // starts from a rolled-back transaction either way.
            }
        }
        forms::Wait_Seconds(store.writeRetry().pauseSeconds, true);
        if (++failedTries >= store.writeRetry().tries) {
            return lastError;
        }
    }
}

// One row added through `view` by `fill`; a failed save cancels the edit.
template <typename Fill> void addRowOnce(dao::Recordset& view, Fill&& fill) {
    view.AddNew();
    RollbackGuard pending([&view] { view.CancelUpdate(); });
    fill(view);
    view.Update();
    pending.done();
}

template <typename Fill>
std::optional<QString> addRow(ArchiveStore& store, dao::Recordset& view, Fill&& fill,
                              int& failedTries) {
    return tryRepeatedly(
        store, failedTries, [&] { addRowOnce(view, fill); }, [] {});
}

void rollBackAll(dao::Database& db) {
    while (db.TransactionLevel() > 0) {
        db.Rollback();
    }
}

// Starts a document: a transaction with its record's row, left open for
// the page rows. Nothing stays behind when the tries run out.
template <typename Fill>
std::optional<QString> beginDocument(ArchiveStore& store, Fill&& fill, int& failedTries) {
    dao::Database& db = store.database();
    return tryRepeatedly(
        store, failedTries,
        [&] {
            db.BeginTrans();
            addRowOnce(store.searchView(), fill);
        },
        [&] { rollBackAll(db); });
}

// Commits the open document; on failure it stays open, to be committed by
// the next call or rolled back.
std::optional<QString> commitDocument(ArchiveStore& store, int& failedTries) {
    std::optional<QString> error = tryRepeatedly(
        store, failedTries, [&] { store.database().CommitTrans(); }, [] {});
    if (!error) {
        store.documentCommitted();
    }
    return error;
}

enum class RecordState { Ready, Gone, Changed };

// Opens a transaction on an existing record that pages are added to after
// page `lastPresent`: the record must still exist with its rows numbered
// 1 .. lastPresent, as the caller saw them. It becomes the open document.
RecordState openExistingRecord(ArchiveStore& store, std::int32_t connect, std::int32_t lastPresent,
                               int& failedTries, std::optional<QString>& error) {
    dao::Database& db = store.database();
    RecordState state = RecordState::Ready;
    std::int32_t pages = 0;
    error = tryRepeatedly(
        store, failedTries,
        [&] {
            state = RecordState::Ready;
            db.BeginTrans();
            dao::Recordset record = db.OpenRecordset("SELECT Pages FROM Search WHERE Connect = " +
                                                         std::to_string(connect),
                                                     dao::RecordsetType::Snapshot);
            if (record.Eof()) {
                state = RecordState::Gone;
            } else {
                pages = longOf(record.Value("Pages"));
                const std::vector<PageRow> rows =
                    pageRowsOf(db, "SELECT [Number], ImageFile FROM Images WHERE Connect = " +
                                       std::to_string(connect) + " ORDER BY [Number]");
                if (!numberedInOrder(rows, lastPresent)) {
                    state = RecordState::Changed;
                }
            }
            if (state != RecordState::Ready) {
                rollBackAll(db);
            }
        },
        [&] { rollBackAll(db); });
    if (!error && state == RecordState::Ready) {
        store.documentOpened(connect, static_cast<std::int16_t>(pages));
    }
    return state;
}

// The record's page count follows pages added past it, in the open
// document's transaction.
void coverPages(ArchiveStore& store, std::int32_t lastPage) {
    if (lastPage <= store.pendingDocument().pages) {
        return;
    }
    dao::Database& db = store.database();
    db.Execute("UPDATE Search SET Pages = " + std::to_string(lastPage) +
               " WHERE Connect = " + std::to_string(store.pendingDocument().connect));
    if (db.RecordsAffected() != 1) {
        dao::throwJet(dao::JetError::RecordDeleted); // the record is gone
    }
    store.documentCovers(static_cast<std::int16_t>(lastPage));
}

// The refusal when the record is gone or changed since the caller saw it.
WriteOutcome recordChanged(ArchiveStore& store, std::int32_t connect) {
    WriteOutcome out;
    out.status = WriteStatus::Refused;
    out.notices.push_back(services::Notice::warning(
        services::Get_Text(kTextWriteError, QStringLiteral("#3, ") + QString::number(connect))));
    emit store.recordChanged(connect);
    return out;
}

// The outcome of a writer whose tries ran out: the question of the archive
// window's writers, or the notice of the import writers.
WriteOutcome timedOut(const QString& what, const QString& lastError, bool ask) {
    WriteOutcome out;
    const QString text = what + QStringLiteral("\r\n") + lastError;
    if (ask) {
        out.status = WriteStatus::Locked;
        out.question = text;
    } else {
        out.status = WriteStatus::GaveUp;
        out.notices.push_back(services::Notice::warning(text));
    }
    return out;
}

// The columns every new record gets: its page count, now as scan and change
// time, the user, no changer, no changes and a visible note.
void setNewRecordColumns(dao::Recordset& view, std::int16_t pages, const QString& user) {
    const double now = nowAsDate();
    view.SetValue("Pages", dao::Variant::integer(pages));
    view.SetValue("ScanDateTime", dao::Variant::date(now));
    view.SetValue("UserName", services::toAnsi(user));
    view.SetValue("LastChangeDateTime", dao::Variant::date(now));
    view.SetValue("Changer", "");
    view.SetValue("Changes", dao::Variant::integer(0));
    view.SetValue("Note", "    ");
}

QString rtrim(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ') {
        --end;
    }
    return text.left(end);
}

// The keyword cells of a new record ("@3@17@", "" for none); more than 40
// selected keywords give none, with the notice that says so.
QString cellTextOf(const std::vector<KeywordMark>& marks, services::Notices& notices) {
    int selected = 0;
    for (const KeywordMark& m : marks) {
        selected += m.selected ? 1 : 0;
    }
    if (selected > kMaxCells) {
        notices.push_back(services::Notice::warning(services::Get_Text(kTextTooManyKeywords)));
        return {};
    }
    QString cellText;
    for (const KeywordMark& m : marks) {
        if (m.selected) {
            cellText += QString::number(m.position) + u'@';
        }
    }
    if (!cellText.isEmpty()) {
        cellText.prepend(u'@');
    }
    return cellText;
}

bool mayWrite(const ArchiveStore& store) {
    return mayWriteArchive(store.access()) && !store.Busy();
}

} // namespace

WriteOutcome Write_IndexInfo(ArchiveStore& store, std::int16_t Pages, const IndexInput& input) {
    if (!mayWrite(store)) {
        return {};
    }
    BusyScope busy(store);
    const services::ProgramState& s = services::programState();
    const int row = input.postindexMode ? kPostIndexRow : kScanRow;
    const bool cells = store.cellsInUse() && !s.Settings.HideCells;
    services::Notices notices;
    const QString cellText = cells ? cellTextOf(input.keywords, notices) : QString();
    std::int32_t connect = 0;
    int failed = 0;
    auto fill = [&](dao::Recordset& view) {
        store.rememberCellText(QString());
        for (int i = 0; i < 5; ++i) {
            view.Fields(i).SetValue(services::toAnsi(rtrim(input.field(row, i))));
        }
        setNewRecordColumns(view, Pages, s.UserName);
        if (cells) {
            view.SetValue("cells", services::toAnsi(cellText));
        }
        connect = longOf(view.Value("Connect"));
        store.rememberCellText(cellText);
    };
    store.RollbackOpenDocument();
    const QString timeout =
        QStringLiteral("'Write index info timed out'. Too much network traffic!");
    if (std::optional<QString> error = beginDocument(store, fill, failed)) {
        WriteOutcome out = timedOut(timeout, *error, true);
        out.notices.insert(out.notices.begin(), notices.begin(), notices.end());
        return out;
    }
    store.documentOpened(connect, Pages);
    try {
        store.searchView().SetBookmark(store.searchView().LastModified());
    } catch (const std::exception&) {
        // The hit list stays on its row; the new record is written all the
        // same.
    }
    if (Pages <= 0) {
        if (std::optional<QString> error = commitDocument(store, failed)) {
            store.RollbackOpenDocument();
            WriteOutcome out = timedOut(timeout, *error, true);
            out.notices.insert(out.notices.begin(), notices.begin(), notices.end());
            return out;
        }
    }
    WriteOutcome out;
    out.status = WriteStatus::Written;
    out.connect = connect;
    out.notices = notices;
    return out;
}

WriteOutcome Write_ImageInfo(ArchiveStore& store, std::int32_t Connect, std::int16_t CountNumber,
                             std::int16_t BatchOffset, std::int32_t ImageNumber,
                             std::int16_t IndexSource, std::int16_t Side, const IndexInput& input,
                             std::int16_t fromPage) {
    if (!mayWrite(store)) {
        return {};
    }
    BusyScope busy(store);
    int failed = 0;
    const std::string cells = services::toAnsi(store.recordCellText());
    const QString timeout =
        QStringLiteral("'Write image info timed out'. Too much network traffic!");
    const int first = std::max<int>(fromPage, 1);
    auto locked = [&](const QString& error, int page) {
        WriteOutcome out = timedOut(timeout, error, true);
        out.nextPage = static_cast<std::int16_t>(page);
        return out;
    };
    if (Connect == 0 || store.pendingDocument().connect != Connect) {
        // Pages added to a record written before: the record must still be
        // as the caller saw it.
        store.RollbackOpenDocument();
        if (CountNumber < first) {
            WriteOutcome out;
            out.status = WriteStatus::Written;
            out.connect = Connect;
            return out;
        }
        std::optional<QString> error;
        const RecordState state =
            openExistingRecord(store, Connect, BatchOffset + first - 1, failed, error);
        if (error) {
            return locked(*error, first);
        }
        if (state != RecordState::Ready) {
            return recordChanged(store, Connect);
        }
    }
    for (int i = first; i <= CountNumber; ++i) {
        auto fill = [&](dao::Recordset& view) {
            view.SetValue("Connect", dao::Variant::longValue(Connect));
            view.SetValue("Number",
                          dao::Variant::integer(static_cast<std::int16_t>(BatchOffset + i)));
            view.SetValue("ImageFile", dao::Variant::longValue(ImageNumber + i - 1));
            if (store.hasSideColumn()) {
                view.SetValue("Side",
                              dao::Variant::integer(static_cast<std::int16_t>(Side + i - 1)));
            }
        };
        if (std::optional<QString> error = addRow(store, store.imagesView(), fill, failed)) {
            return locked(*error, i); // the document stays open for the next call
        }
        // The page file names its record before the record is committed: a
        // crash in between leaves a page file without a row, which the next
        // opening of the archive clears away.
        const QString path = pagePathOf(store, ImageNumber + i - 1);
        store.Fill_ImageIndexData_Struc(Connect, static_cast<std::int16_t>(BatchOffset + i),
                                        ImageNumber + i - 1, IndexSource,
                                        static_cast<std::int16_t>(Side + i - 1), input);
        pages::writePageIndex(path, store.sharedIndexData());
        pages::writePageCells(path, cells);
    }
    const int lastPage = BatchOffset + CountNumber;
    if (std::optional<QString> error = tryRepeatedly(
            store, failed, [&] { coverPages(store, lastPage); }, [] {})) {
        return locked(*error, CountNumber + 1);
    }
    if (lastPage >= store.pendingDocument().pages) {
        if (std::optional<QString> error = commitDocument(store, failed)) {
            return locked(*error, CountNumber + 1);
        }
    }
    freeReadLocks(store.database());
    WriteOutcome out;
    out.status = WriteStatus::Written;
    out.connect = Connect;
    return out;
}

WriteOutcome WriteImportIndex(ArchiveStore& store, const std::array<QString, 5>& Fields,
                              std::int16_t PageCount) {
    if (!mayWrite(store)) {
        return {};
    }
    BusyScope busy(store);
    const services::ProgramState& s = services::programState();
    std::int32_t connect = 0;
    int failed = 0;
    auto fill = [&](dao::Recordset& view) {
        for (int i = 0; i < 5; ++i) {
            view.SetValue("Field" + std::to_string(i + 1),
                          services::toAnsi(Fields[static_cast<std::size_t>(i)]));
        }
        setNewRecordColumns(view, PageCount, s.UserName);
        connect = longOf(view.Value("Connect"));
    };
    store.RollbackOpenDocument();
    const QString timeout =
        QStringLiteral("'Write import index timed out'. Too much network traffic!");
    if (std::optional<QString> error = beginDocument(store, fill, failed)) {
        return timedOut(timeout, *error, false);
    }
    store.documentOpened(connect, PageCount);
    if (PageCount <= 0) {
        if (std::optional<QString> error = commitDocument(store, failed)) {
            store.RollbackOpenDocument();
            return timedOut(timeout, *error, false);
        }
    }
    WriteOutcome out;
    out.status = WriteStatus::Written;
    out.connect = connect;
    return out;
}

WriteOutcome WriteImportImage(ArchiveStore& store, std::int32_t Connect, std::int16_t ContNumber,
                              std::int32_t ImageNumber, const std::array<QString, 5>& Fields) {
    if (!mayWrite(store)) {
        return {};
    }
    BusyScope busy(store);
    int failed = 0;
    auto fill = [&](dao::Recordset& view) {
        view.SetValue("Connect", dao::Variant::longValue(Connect));
        view.SetValue("Number", dao::Variant::integer(ContNumber));
        view.SetValue("ImageFile", dao::Variant::longValue(ImageNumber));
        if (store.hasSideColumn()) {
            view.SetValue("Side", dao::Variant::integer(1));
        }
    };
    WriteOutcome out;
    out.status = WriteStatus::Written;
    out.connect = Connect;
    const QString timeout =
        QStringLiteral("'Write import image timed out'. Too much network traffic!");
    std::optional<QString> error;
    if (Connect == 0 || store.pendingDocument().connect != Connect) {
        store.RollbackOpenDocument();
        if (openExistingRecord(store, Connect, ContNumber - 1, failed, error) !=
                RecordState::Ready &&
            !error) {
            out = recordChanged(store, Connect);
        }
    }
    if (error) {
        out = timedOut(timeout, *error, false);
    } else if (out.status == WriteStatus::Written) {
        error = addRow(store, store.imagesView(), fill, failed);
        if (!error) {
            error = tryRepeatedly(
                store, failed, [&] { coverPages(store, ContNumber); }, [] {});
        }
        if (!error && ContNumber >= store.pendingDocument().pages) {
            error = commitDocument(store, failed);
        }
        if (error) {
            // The import gives the document up: none of it stays.
            store.RollbackOpenDocument();
            out = timedOut(timeout, *error, false);
        }
    }
    // The page file carries its record even when its row was given up, so
    // the page can still be matched to its document by hand.
    pages::ImageIndexData& r = store.indexDataToFill();
    r.setIdentification(pages::programIdentification(pages::kAsciiImportTag));
    for (int i = 0; i < 5; ++i) {
        r.setField(i, Fields[static_cast<std::size_t>(i)]);
    }
    r.Connect = Connect;
    r.ScanDay = pages::todayDayNumber();
    r.setUser(services::programState().UserName);
    r.ChangeDay = r.ScanDay;
    r.setChanger(QString());
    r.Changes = 0;
    r.Number = ContNumber;
    r.ImageFile = ImageNumber;
    r.Side = 1;
    pages::writePageIndex(pagePathOf(store, ImageNumber), r);
    return out;
}

} // namespace tvx::archive
