#include "archive/records/PostIndexStore.h"

#include "archive/access/AccessRights.h"
#include "archive/location/CounterFile.h"
#include "archive/location/PagePaths.h"
#include "archive/location/PostIndexFolder.h"
#include "archive/records/AddDocuments.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/HandBackCopies.h"
#include "archive/store/StoreSupport.h"
#include "pages/PageFileCopies.h"
#include "pages/PageIndexRecord.h"
#include "services/files/MoveFile.h"
#include "services/messages/ErrorText.h"
#include "services/text/TextLookup.h"

#include "platform/dao/Transaction.h"
#include "platform/forms/WaitSeconds.h"
#include "platform/vbrt/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextWriteError = 92;
constexpr std::int16_t kTextNoNumber = 12833;
constexpr std::int16_t kTextCopyError = 12202;
constexpr std::int16_t kTextCopyFileError = 12240;
constexpr std::int16_t kTextCannotDelete = 12860; // "Cannot delete. "
constexpr std::int16_t kTextWriteProtected = 12953;
constexpr std::int16_t kTextTimedOut = 13028;
// How many fresh names a page going back tries when its own was taken.
constexpr int kNameTries = 20;

using services::MoveResult;
using services::Notice;

// The run-time's description of a file that could not be moved, copied or
// removed, with the system's reason.
QString fileAccessError(const QString& reason) {
    return QString::fromStdString(
        vbrt::runtimeErrorText(vbrt::PathFileAccessError, reason.toStdString()));
}

PostIndexOutcome refused(const QString& text) {
    PostIndexOutcome out;
    out.status = PostIndexStatus::Refused;
    if (!text.isEmpty()) {
        out.notices.push_back(Notice::warning(text));
    }
    return out;
}

// Why the post-index road is closed now, or nothing when it is open.
std::optional<PostIndexOutcome> closedHere(const ArchiveStore& store) {
    if (store.readOnly()) {
        return refused(services::Get_Text(kTextWriteProtected));
    }
    if (!mayUsePostIndex(store.access())) {
        return refused(services::standardErrorText(vbrt::PermissionDenied));
    }
    if (store.Busy()) {
        // Another change of this archive is still running.
        return refused(services::standardErrorText(dao::JetError::CurrentlyLocked));
    }
    return std::nullopt;
}

// The waiting file of `page` when the road is open for it; else nothing,
// and `out` says why: a name that is not a plain file name of the
// post-index folder, or a store that may not take pages now.
std::optional<QString> waitingPath(const ArchiveStore& store, const WaitingPage& page,
                                   PostIndexOutcome& out) {
    const std::optional<QString> path = postIndexFilePath(page.folder, page.name);
    if (!path) {
        out = refused(services::standardErrorText(vbrt::BadFileName, page.name));
        return std::nullopt;
    }
    if (std::optional<PostIndexOutcome> closed = closedHere(store)) {
        out = *closed;
        return std::nullopt;
    }
    return path;
}

// Puts the page file `from` into the post-index folder under `name`, or,
// when that name was taken meanwhile, under the next number of the
// post-index counter. The name it got, or nothing (`error` says why: a
// run-time error's description, or the counter's message).
std::optional<QString> placeInPostIndex(const ArchiveStore& store, const QString& from,
                                        const QString& folder, const QString& name,
                                        QString& error) {
    QString candidate = name;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const services::MoveOutcome moved =
            services::moveWithoutReplacing(from, folder + candidate);
        if (moved.result == MoveResult::Done) {
            return candidate;
        }
        if (moved.result == MoveResult::Failed) {
            error = fileAccessError(moved.error);
            return std::nullopt;
        }
        const CounterOutcome number =
            takeCounterAt(postIndexCounterPath(store.fullArchiveName()), 1);
        if (number.number == 0) {
            error = number.notices.empty() ? QString() : number.notices.front().text;
            return std::nullopt;
        }
        candidate = postIndexFileName(number.number);
    }
    // Every name the counter gave was taken.
    error = QString::fromStdString(vbrt::runtimeErrorText(
        vbrt::FileAlreadyExists, QDir::toNativeSeparators(folder).toStdString()));
    return std::nullopt;
}

// A page file that the database did not take goes back to where it waited;
// when even that fails, the user learns where it lies.
void giveBack(const ArchiveStore& store, const QString& target, const WaitingPage& page,
              services::Notices& notices) {
    QString error;
    if (!placeInPostIndex(store, target, page.folder, page.name, error)) {
        // The file stays where it was put, and the user learns where.
        notices.push_back(Notice::warning(
            services::Get_Text(kTextCopyFileError, QDir::toNativeSeparators(target)) +
            QStringLiteral("\r\n") + error));
    }
}

struct Placed {
    std::int32_t number = 0;
    QString target;
    std::int16_t side = 1;
    bool hadIndexData = false;
};

// Takes a page number and moves the waiting file to its page path; nothing
// when that cannot be done (`out` then says why).
std::optional<Placed> moveIntoArchive(ArchiveStore& store, const QString& source,
                                      PostIndexOutcome& out, bool withSourceNotice) {
    Placed p;
    pages::ImageIndexData record;
    if (pages::readPageIndex(source, record) == 1) {
        // A page that was archived before keeps its side; 0 is read as 1.
        p.hadIndexData = true;
        p.side = record.Side == 0 ? 1 : record.Side;
    }
    const CounterOutcome number = takeNextCounter(store.iniFile(), 1);
    if (number.number == 0) {
        out.status = PostIndexStatus::Failed;
        out.notices = number.notices;
        out.notices.push_back(Notice::information(services::Get_Text(kTextNoNumber)));
        return std::nullopt;
    }
    p.number = number.number;
    p.target = Get_ContainerImagePath(store.fullArchiveName(), p.number);
    QString error;
    if (p.target.isEmpty()) {
        // The page's folder cannot be made.
        error = QString::fromStdString(vbrt::runtimeErrorText(vbrt::PathNotFound));
    } else {
        // A waiting page that was made read-only is still to be stored.
        QFile::setPermissions(source, QFile::permissions(source) | QFileDevice::WriteOwner);
        const services::MoveOutcome moved = services::moveWithoutReplacing(source, p.target);
        if (moved.result == MoveResult::TargetExists) {
            error = QString::fromStdString(vbrt::runtimeErrorText(vbrt::FileAlreadyExists));
        } else if (moved.result == MoveResult::Failed) {
            error = fileAccessError(moved.error);
        }
    }
    if (!error.isEmpty()) {
        out.status = PostIndexStatus::Failed;
        if (withSourceNotice) {
            out.notices.push_back(Notice::plain(QStringLiteral("Error (3): ") + error +
                                                QStringLiteral("\r\nSource: ") + source +
                                                QStringLiteral("\r\nTarget: ") + p.target));
            out.notices.push_back(Notice::plain(services::Get_Text(kTextCopyError)));
        } else {
            out.notices.push_back(Notice::plain(services::Get_Text(kTextCopyError) + error));
        }
        return std::nullopt;
    }
    return p;
}

// The outcome of a write the database did not take; the page is back in
// the post-index folder.
PostIndexOutcome notWritten(ArchiveStore& store, const WriteOutcome& write, const Placed& placed,
                            const WaitingPage& page, PostIndexOutcome out) {
    store.RollbackOpenDocument();
    giveBack(store, placed.target, page, out.notices);
    out.notices.insert(out.notices.begin(), write.notices.begin(), write.notices.end());
    if (write.status == WriteStatus::Locked) {
        out.status = PostIndexStatus::Locked;
        out.question = write.question;
    } else {
        out.status = write.status == WriteStatus::Refused && !write.notices.empty()
                         ? PostIndexStatus::Refused
                         : PostIndexStatus::Failed;
        if (write.notices.empty()) {
            out.notices.push_back(Notice::plain(services::Get_Text(kTextCopyError)));
        }
    }
    return out;
}

// The page row (and, for a new record, the record's commit) of a placed
// page; the thumbnail pages of a page that had none come from the image
// shown.
WriteOutcome writePage(ArchiveStore& store, std::int32_t connect, std::int16_t offset,
                       const Placed& placed, const WaitingPage& page, const IndexInput& input) {
    if (!placed.hadIndexData && page.shownSlot > 0) {
        pages::writeThumbnailPages(page.shownSlot, placed.target);
    }
    return archive::Write_ImageInfo(store, connect, 1, offset, placed.number, kPostIndexRow,
                                    placed.side, input);
}

IndexInput postIndexInput(const IndexInput& input) {
    IndexInput in = input;
    in.postindexMode = true;
    return in;
}

PostIndexOutcome stored(ArchiveStore& store, const Placed& placed, std::int32_t connect,
                        std::int16_t pages) {
    PostIndexOutcome out;
    out.status = PostIndexStatus::Done;
    out.connect = connect;
    out.pages = pages;
    out.imageFile = placed.number;
    out.bytes = QFileInfo(placed.target).size();
    store.size().Add_UsedSizeAndMarkChange(out.bytes);
    return out;
}

} // namespace

// ---- Undo list ----------------------------------------------------------------

void PostIndexUndoList::startWith(const StoredPostIndexPage& page) {
    pages_.assign(1, page);
}

void PostIndexUndoList::add(const StoredPostIndexPage& page) {
    pages_.push_back(page);
    if (pages_.size() > kCapacity) {
        pages_.erase(pages_.begin());
    }
}

void PostIndexUndoList::dropNewest() {
    if (!pages_.empty()) {
        pages_.pop_back();
    }
}

// ---- Storing --------------------------------------------------------------------

PostIndexOutcome Save_PostindexImage(ArchiveStore& store, const WaitingPage& page,
                                     const IndexInput& input, PostIndexUndoList& undo) {
    PostIndexOutcome out;
    const std::optional<QString> source = waitingPath(store, page, out);
    if (!source) {
        return out;
    }
    const std::optional<Placed> placed = moveIntoArchive(store, *source, out, true);
    if (!placed) {
        return out;
    }
    const IndexInput in = postIndexInput(input);
    const WriteOutcome record = archive::Write_IndexInfo(store, 1, in);
    if (record.status != WriteStatus::Written || record.connect < 1) {
        return notWritten(store, record, *placed, page, out);
    }
    const WriteOutcome row = writePage(store, record.connect, 0, *placed, page, in);
    if (row.status != WriteStatus::Written) {
        return notWritten(store, row, *placed, page, out);
    }
    out = stored(store, *placed, record.connect, 1);
    out.notices = record.notices;
    undo.startWith({*source, record.connect, 1, placed->number});
    return out;
}

PostIndexOutcome Append_PostindexImage(ArchiveStore& store, const WaitingPage& page,
                                       std::int32_t connect, std::int16_t pages,
                                       const IndexInput& input, PostIndexUndoList& undo) {
    PostIndexOutcome out;
    const std::optional<QString> source = waitingPath(store, page, out);
    if (!source) {
        return out;
    }
    if (connect < 1 || pages < 0) {
        // No record is shown to add the page to.
        return refused(services::standardErrorText(dao::JetError::NoCurrentRecord));
    }
    const std::optional<Placed> placed = moveIntoArchive(store, *source, out, false);
    if (!placed) {
        return out;
    }
    const WriteOutcome row = writePage(store, connect, pages, *placed, page, postIndexInput(input));
    if (row.status != WriteStatus::Written) {
        return notWritten(store, row, *placed, page, out);
    }
    const auto number = static_cast<std::int16_t>(pages + 1);
    out = stored(store, *placed, connect, number);
    undo.add({*source, connect, number, placed->number});
    return out;
}

PostIndexOutcome discardPostindexImage(const ArchiveStore& store, const WaitingPage& page) {
    PostIndexOutcome out;
    const std::optional<QString> source = waitingPath(store, page, out);
    if (!source) {
        return out;
    }
    QFile::setPermissions(*source, QFile::permissions(*source) | QFileDevice::WriteOwner);
    QFile file(*source);
    out.status = PostIndexStatus::Done;
    if (!file.remove() && file.exists()) {
        out.notices.push_back(Notice::warning(
            services::Get_Text(kTextCannotDelete) + QDir::toNativeSeparators(*source) +
            QStringLiteral("\r\n") + fileAccessError(file.errorString())));
    }
    return out;
}

// ---- Handing back -------------------------------------------------------------

namespace {

enum class HandBack { Done, Changed, NotMoved };

// One try of the hand-back: the page row goes (and the record with it, or
// its page count drops) in a transaction that commits only once the page
// file is back in the post-index folder. The engine's errors go up.
HandBack handBackOnce(ArchiveStore& store, const StoredPostIndexPage& entry, const QString& folder,
                      PostIndexOutcome& out) {
    dao::Database& db = store.database();
    const std::string connect = std::to_string(entry.connect);
    const QString pagePath = pagePathOf(store, entry.imageFile);
    db.Idle(dao::dbFreeLocks);
    dao::Transaction transaction(db);
    const std::vector<PageRow> rows =
        pageRowsOf(db, "SELECT [Number], ImageFile FROM Images WHERE Connect = " + connect +
                           " ORDER BY [Number]");
    // Only the page stored, and only while it is still the record's last.
    if (rows.empty() || rows.back().number != entry.number ||
        rows.back().imageFile != entry.imageFile) {
        return HandBack::Changed;
    }
    const std::size_t remaining = rows.size() - 1;
    db.Execute("DELETE FROM Images WHERE Connect = " + connect +
               " AND [Number] = " + std::to_string(entry.number) +
               " AND ImageFile = " + std::to_string(entry.imageFile));
    if (db.RecordsAffected() != 1) {
        return HandBack::Changed;
    }
    if (remaining == 0) {
        db.Execute("DELETE FROM Search WHERE Connect = " + connect);
    } else {
        db.Execute("UPDATE Search SET Pages = " + std::to_string(remaining) +
                   " WHERE Connect = " + connect);
    }
    if (db.RecordsAffected() != 1) {
        return HandBack::Changed;
    }
    // A copy goes to the post-index folder while the rows are still
    // uncommitted: when it cannot, the rows stay and the page stays in its
    // record. Under its hidden name it tells the clearing up after a killed
    // workstation how far the hand-back got (HandBackCopies.h).
    const QString waiting = QFileInfo(entry.waitingPath).fileName();
    const QString copy = folder + handBackCopyName(entry.imageFile, waiting);
    const services::MoveOutcome copied = services::copyWithoutReplacing(pagePath, copy);
    if (copied.result != MoveResult::Done) {
        QString text = services::Get_Text(kTextCopyFileError, QDir::toNativeSeparators(pagePath));
        if (!copied.error.isEmpty()) {
            text += QStringLiteral("\r\n") + fileAccessError(copied.error);
        }
        out.notices.push_back(Notice::plain(text));
        return HandBack::NotMoved;
    }
    try {
        transaction.commit();
    } catch (const dao::DaoError&) {
        // The rows stay: the page stays in its record.
        QFile::remove(copy);
        throw;
    }
    // The rows are gone: the copy waits under its name, and the page file
    // leaves the tree.
    QString error;
    const std::optional<QString> placed = placeInPostIndex(store, copy, folder, waiting, error);
    if (!placed) {
        // The page was handed back but could not take its name: it waits
        // under the copy's name, and the user learns where. The page file
        // leaves the tree all the same, as the used size counts it gone.
        out.notices.push_back(
            Notice::warning(services::Get_Text(kTextCopyFileError, QDir::toNativeSeparators(copy)) +
                            QStringLiteral("\r\n") + error));
        QFile::remove(pagePath);
        out.pages = static_cast<std::int16_t>(remaining);
        out.waitingName = handBackCopyName(entry.imageFile, waiting);
        return HandBack::Done;
    }
    QFile::remove(pagePath);
    out.pages = static_cast<std::int16_t>(remaining);
    out.waitingName = *placed;
    return HandBack::Done;
}

// A failure that another try may get past.
bool retryable(int number) {
    return number == dao::JetError::CurrentlyLocked || number == dao::JetError::WriteConflict;
}

} // namespace

PostIndexOutcome handBackPostindexImage(ArchiveStore& store, const QString& folder,
                                        PostIndexUndoList& undo) {
    if (undo.empty()) {
        return refused(QString());
    }
    if (std::optional<PostIndexOutcome> closed = closedHere(store)) {
        return *closed;
    }
    if (folder.isEmpty()) {
        return refused(services::standardErrorText(vbrt::PathNotFound));
    }
    BusyScope busy(store);
    store.RollbackOpenDocument();
    const StoredPostIndexPage entry = undo.newest();
    const std::int64_t size = QFileInfo(pagePathOf(store, entry.imageFile)).size();
    PostIndexOutcome out;
    out.connect = entry.connect;
    HandBack result = HandBack::NotMoved;
    for (int tries = 1;; ++tries) {
        try {
            result = handBackOnce(store, entry, folder, out);
            break;
        } catch (const dao::DaoError& e) {
            if (!retryable(e.number())) {
                out.status = PostIndexStatus::Failed;
                out.notices.push_back(errorNotice(e));
                return out;
            }
            if (tries >= store.writeRetry().tries) {
                // Another workstation keeps the tables: the user may try again.
                out.status = PostIndexStatus::Locked;
                out.question = services::Get_Text(kTextTimedOut) + QStringLiteral("\r\n") +
                               services::errorText(e);
                return out;
            }
        }
        forms::Wait_Seconds(store.writeRetry().pauseSeconds, true);
    }
    try {
        store.database().Idle(dao::dbFreeLocks);
    } catch (const dao::DaoError&) {
        // Locks are freed at the next write all the same.
    }
    switch (result) {
    case HandBack::NotMoved:
        out.status = PostIndexStatus::Failed;
        return out;
    case HandBack::Changed:
        // Another workstation changed the record since the page was stored:
        // this page is no longer its to hand back.
        undo.dropNewest();
        out.status = PostIndexStatus::Refused;
        out.notices.push_back(Notice::warning(services::Get_Text(
            kTextWriteError, QStringLiteral("#3, ") + QString::number(entry.connect))));
        emit store.recordChanged(entry.connect);
        return out;
    case HandBack::Done:
        break;
    }
    undo.dropNewest();
    out.status = PostIndexStatus::Done;
    out.imageFile = entry.imageFile;
    out.bytes = -size;
    store.size().Add_UsedSizeAndMarkChange(-size);
    return out;
}

} // namespace tvx::archive
