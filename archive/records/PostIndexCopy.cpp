#include "archive/records/PostIndexCopy.h"

#include "archive/access/AccessRights.h"
#include "archive/location/CounterFile.h"
#include "archive/location/PostIndexFolder.h"
#include "archive/store/ArchiveStore.h"
#include "archive/store/StoreSupport.h"
#include "pages/PageFileCopies.h"
#include "services/files/MoveFile.h"
#include "services/files/TempFiles.h"
#include "services/messages/ErrorText.h"
#include "services/text/TextLookup.h"

#include "platform/vbrt/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tvx::archive {

namespace {

constexpr std::int16_t kTextNoNumber = 12833;
constexpr std::int16_t kTextCopyFileError = 12240;
constexpr std::int16_t kTextWriteProtected = 12953;
// Numbers tried when the names they give are taken.
constexpr int kNameTries = 50;

} // namespace

PostIndexCopyOutcome copyPageToPostIndex(const ArchiveStore& store, std::int32_t imageFile,
                                         const QString& deliveryArchivePath) {
    PostIndexCopyOutcome out;
    const QString pagePath = pagePathOf(store, imageFile);
    // "Error copying file /$." with the page's path, and the error that
    // stopped the copy on a line of its own.
    auto copyFailed = [&](const QString& error) {
        QString text = services::Get_Text(kTextCopyFileError, QDir::toNativeSeparators(pagePath));
        if (!error.isEmpty()) {
            text += QStringLiteral("\r\n") + error;
        }
        out.notices.push_back(services::Notice::plain(text));
        return out;
    };
    if (store.readOnly()) {
        out.notices.push_back(services::Notice::warning(services::Get_Text(kTextWriteProtected)));
        return out;
    }
    if (!mayUsePostIndex(store.access())) {
        out.notices.push_back(
            services::Notice::warning(services::standardErrorText(vbrt::PermissionDenied)));
        return out;
    }
    const QString folder = postIndexFolder(deliveryArchivePath);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // The copy makes no folder: a missing one is told, not made.
        return copyFailed(
            services::standardErrorText(vbrt::PathNotFound, QDir::toNativeSeparators(folder)));
    }
    // The copy is made under a name no listing takes for a waiting page, and
    // only a finished copy gets its number's name; while it is made, the
    // folder is not empty, so no other workstation restarts the count.
    QString temporary;
    try {
        temporary =
            services::Get_TempFileName(folder, QStringLiteral("tmp"), QStringLiteral("~QB"));
    } catch (const std::exception& e) {
        return copyFailed(services::errorText(e));
    }
    if (pages::extractPageFile(pagePath, temporary) != 1) {
        QFile::remove(temporary);
        return copyFailed(QString());
    }
    const QString counter = postIndexCounterPath(store.fullArchiveName());
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const CounterOutcome number = takeCounterAt(counter, 1, [&folder, &temporary] {
            // Nothing but the copy being made: the numbering starts again.
            const QString own = QFileInfo(temporary).fileName();
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
                if (name != own && name.compare(kPostIndexCounterName, Qt::CaseInsensitive) != 0) {
                    return false;
                }
            }
            return true;
        });
        if (number.number == 0) {
            QFile::remove(temporary);
            out.notices = number.notices;
            out.notices.push_back(services::Notice::information(services::Get_Text(kTextNoNumber)));
            return out;
        }
        const QString name = postIndexFileName(number.number);
        const services::MoveOutcome moved =
            services::moveWithoutReplacing(temporary, folder + name);
        if (moved.result == services::MoveResult::Done) {
            out.copied = true;
            out.name = name;
            return out;
        }
        if (moved.result == services::MoveResult::Failed) {
            QFile::remove(temporary);
            return copyFailed(services::standardErrorText(vbrt::PathFileAccessError, moved.error));
        }
        // Taken by a file of the same name: the next number.
    }
    QFile::remove(temporary);
    // Every name the counter gave was taken.
    return copyFailed(
        services::standardErrorText(vbrt::FileAlreadyExists, QDir::toNativeSeparators(folder)));
}

} // namespace tvx::archive
