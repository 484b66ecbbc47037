/*
 * Keeps an empty file in the archive folder while a record is being saved, its number carried by
 * the file name alone. SaveMark drives the order: its constructor creates the file, rowCommitted()
 * has to follow the row's commit, and pagesWritten() comes last and deletes it. saveMarkers()
 * turns the names that are left back into record numbers.
 */
#include "archive/store/SaveMarkers.h"

#include "services/text/AnsiText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tvx::archive {

namespace {

QString withoutSeparator(QString folder) {
    // A lone "/" is kept, so the root folder does not become an empty path; "/a//" becomes "/a".
    while (folder.size() > 1 && folder.endsWith(u'/')) {
        folder.chop(1);
    }
    return folder;
}

// Flushes the folder's entries, so a marker just made or removed is on the
// disk in that state; a folder that cannot be opened is taken as flushed.
void syncFolder(const QString& folder) {
    const int fd = ::open(services::pathBytes(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString saveMarkerPath(const QString& folder, std::int32_t connect) {
    return withoutSeparator(folder) + u'/' + QString::number(connect) + kSaveMarkerSuffix;
}

SaveMarkerWrite writeSaveMarker(const QString& folder, std::int32_t connect) {
    const std::string path = services::pathBytes(saveMarkerPath(folder, connect));
    // O_EXCL makes the test for an existing marker and its creation one step, so a marker that was
    // already there is reported as Present and left untouched.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno == EEXIST ? SaveMarkerWrite::Present : SaveMarkerWrite::Failed;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    // An unflushed marker is taken away again, or the next attempt would find it and report
    // Present.
    if (!synced) {
        ::unlink(path.c_str());
        return SaveMarkerWrite::Failed;
    }
    // The marker must outlast a power cut that the row's commit outlasts.
    syncFolder(withoutSeparator(folder));
    return SaveMarkerWrite::Written;
}

bool removeSaveMarker(const QString& folder, std::int32_t connect) {
    const std::string path = services::pathBytes(saveMarkerPath(folder, connect));
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::set<std::int32_t> saveMarkers(const QString& folder) {
    static const QRegularExpression name(QStringLiteral("^(-?\\d{1,10})\\.save$"),
                                         QRegularExpression::CaseInsensitiveOption);
    std::set<std::int32_t> connects;
    const QStringList names =
        QDir(withoutSeparator(folder))
            .entryList({u'*' + kSaveMarkerSuffix}, QDir::Files | QDir::Hidden);
    for (const QString& n : names) {
        const QRegularExpressionMatch m = name.match(n);
        bool ok = false;
        const qlonglong connect = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
        // Ten digits can exceed 32 bits: 9999999999.save matches the pattern but is skipped here,
        // while 2147483647.save is accepted.
        if (ok && connect >= INT32_MIN && connect <= INT32_MAX) {
            connects.insert(static_cast<std::int32_t>(connect));
        }
    }
    return connects;
}

SaveMark::SaveMark(const QString& folder, std::int32_t connect, bool marked)
    : folder_(folder), connect_(connect) {
    if (marked) {
        write_ = writeSaveMarker(folder_, connect_);
    }
}

SaveMark::~SaveMark() {
    // Only a marker this object created is removed; one found as Present still stands for the
    // earlier save.
    if (!committed_ && write_ == SaveMarkerWrite::Written) {
        removeSaveMarker(folder_, connect_);
    }
}

void SaveMark::pagesWritten() {
    if (write_) {
        removeSaveMarker(folder_, connect_);
    }
}

} // namespace tvx::archive
