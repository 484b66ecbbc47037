#include "archive/store/SharedArchive.h"
#include "services/text/AnsiText.h"

#include "archive/location/ArchiveFolder.h"
#include "archive/location/PostIndexFolder.h"
#include "archive/store/HandBackCopies.h"
#include "archive/store/IndexRecordRepair.h"
#include "services/components/FileTools.h"
#include "services/components/IniAccess.h"
#include "services/messages/ErrorText.h"
#include "services/state/LongWork.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <set>

namespace tvx::archive {

namespace {

using Lock = fileshare::SharedFile::Lock;

constexpr std::uint64_t kSessionByte = 0;
constexpr std::uint64_t kUsedSizeByte = 1;
constexpr std::uint64_t kRecordChangeByte = 2;
constexpr std::size_t kCountSize = 8;
const QString kUsedSizeKey = QStringLiteral("Used Size");
const QString kMarkerSuffix = QStringLiteral(".size");

std::filesystem::path localPath(const QString& path) {
    return services::filePath(path);
}

std::optional<fileshare::SharedFile> openLockFile(const QString& folder) {
    return fileshare::SharedFile::open(localPath(folder + kArchiveLockName),
                                       fileshare::Access::ReadWrite, fileshare::Share::DenyNone,
                                       fileshare::Disposition::OpenAlways);
}

// The count of sessions the lock file holds (blanks or nothing: 0).
int readCount(const fileshare::SharedFile& file) {
    std::string text(kCountSize, ' ');
    const std::int64_t got = file.readAt(0, text.data(), kCountSize);
    if (got <= 0) {
        return 0;
    }
    text.resize(static_cast<std::size_t>(got));
    bool ok = false;
    const int count = QString::fromLatin1(text.c_str()).trimmed().toInt(&ok);
    // Anything else than a count is taken as unclean: a recovery is cheap
    // next to a wrong used size.
    return ok ? std::max(count, 0) : 1;
}

void writeCount(fileshare::SharedFile& file, int count) {
    const std::string text =
        QString::number(std::max(count, 0)).leftJustified(kCountSize, u' ').toStdString();
    file.writeAt(0, text.data(), text.size());
}

// The page-file number of a path below the folder, when it is a page file
// of the AA/BB/CC tree.
std::optional<std::int32_t> pageNumberOf(const QString& relative) {
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d\\d)/(\\1\\2\\3\\d\\d)\\.tif$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(relative);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return m.captured(4).toInt();
}

// Calls `visit(path, number, size)` for every page file of the folder.
template <typename Visit> void forEachPageFile(const QString& folder, Visit&& visit) {
    const QDir base(folder);
    QDirIterator it(folder, {QStringLiteral("*.tif")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (std::optional<std::int32_t> number = pageNumberOf(base.relativeFilePath(path))) {
            visit(path, *number, it.fileInfo().size());
        }
    }
}

// The total of the folder's first marker, or nothing (none, or not a number).
std::optional<std::int64_t> markerTotal(const QString& folder) {
    QStringList names;
    services::fileTools().FindFirst(folder + QStringLiteral("*.size"), &names);
    if (names.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const std::int64_t total = names.first().chopped(kMarkerSuffix.size()).toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(total) : std::nullopt;
}

// The INI follows the marker when a crash came between the two writes.
void alignIniWithMarker(const QString& iniFile) {
    const std::optional<std::int64_t> marker = markerTotal(folderOfIni(iniFile));
    if (!marker) {
        return;
    }
    try {
        const QString stored = services::iniAccess().ReadText(kArchiveSettings, kUsedSizeKey,
                                                              QStringLiteral("0"), iniFile);
        if (stored.trimmed() != QString::number(*marker)) {
            services::iniAccess().WriteValue(kArchiveSettings, kUsedSizeKey,
                                             QString::number(*marker), iniFile);
        }
    } catch (const std::exception&) {
        // The used size's errors are ignored: the marker keeps the total.
    }
}

// Temporary copies that a killed INI write left beside the INI.
int removeTemporaryIniCopies(const QString& iniFile) {
    const QFileInfo ini(iniFile);
    QDir folder = ini.dir();
    int removed = 0;
    const QStringList names = folder.entryList({u'.' + ini.fileName() + QStringLiteral(".*.tmp")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        removed += QFile::remove(folder.filePath(name)) ? 1 : 0;
    }
    return removed;
}

// Clears up after workstations that ended without closing the archive.
void recover(const QString& iniFile, dao::Database& db) {
    // Every record and page file is read: the program shows how far it got.
    services::LongWork work;
    const QString folder = folderOfIni(iniFile);
    removeTemporaryIniCopies(iniFile);
    std::set<std::int32_t> named;
    {
        dao::Recordset rows =
            db.OpenRecordset("SELECT DISTINCT ImageFile FROM Images", dao::RecordsetType::Snapshot);
        for (; !rows.Eof(); rows.MoveNext()) {
            work.step(0);
            const dao::Variant v = rows.Value("ImageFile");
            if (!v.isNull()) {
                named.insert(v.toLong());
            }
        }
    }
    // Pages a workstation was handing back to the post-index folder go
    // there or stay in their record, as far as it got.
    QString base = folder;
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    const QString archivePath =
        base.endsWith(QLatin1String(".QBX"), Qt::CaseInsensitive) ? base.chopped(4) : base;
    finishHandBacks(postIndexFolder(archivePath), base, named);
    // The page files follow their rows first: a keyword text written now
    // may grow a page file, and the used size below counts what they hold.
    const IndexRepair realigned = repairIndexRecords(
        db, folder, [&](std::int64_t done, std::int64_t total) { work.step(done, total); });
    // Page files that no row names belong to documents that were never
    // committed. They are set aside, not deleted: a page taken from the
    // post-index list has no other copy.
    QStringList orphans;
    std::int64_t total = 0;
    forEachPageFile(folder, [&](const QString& path, std::int32_t number, std::int64_t size) {
        work.step(0);
        if (named.count(number) != 0) {
            total += size;
        } else {
            orphans << path;
        }
    });
    QStringList setAside;
    const QString aside = folder + kSetAsideFolderName;
    for (const QString& path : orphans) {
        if (!QDir().mkpath(aside)) {
            break;
        }
        const QString name = QFileInfo(path).fileName();
        QString target = aside + u'/' + name;
        for (int n = 1; QFileInfo::exists(target); ++n) {
            target = aside + u'/' + QString::number(n) + u'-' + name;
        }
        if (QFile::rename(path, target)) {
            setAside << target;
        } else {
            total += QFileInfo(path).size(); // still there, so still counted
        }
    }
    writeUsedSize(iniFile, total);
    // Nothing the user saw is gone or wrong now (the page files follow the
    // records, and no record names the files set aside), so the user is not
    // asked to act; whoever looks after the archive finds it in the log.
    if (realigned.rewritten > 0) {
        qWarning("The archive %s was not closed properly: the index data of %d page file(s) was "
                 "brought in line with the archive's records.",
                 qUtf8Printable(folder), realigned.rewritten);
    }
    if (realigned.savesFinished > 0) {
        qWarning("The archive %s was not closed properly: the saving of %d record(s) was "
                 "finished in their page files (%d page file(s) stored from the post-index row).",
                 qUtf8Printable(folder), realigned.savesFinished, realigned.importsFinished);
    }
    if (!setAside.isEmpty()) {
        qWarning("The archive %s was not closed properly: %d page file(s) of documents that were "
                 "not finished were set aside in %s.",
                 qUtf8Printable(folder), static_cast<int>(setAside.size()),
                 qUtf8Printable(QDir::toNativeSeparators(aside)));
    }
}

} // namespace

UsedSizeLock::UsedSizeLock(const QString& folder, double waitSeconds) {
    file_ = openLockFile(folder);
    held_ = file_ && file_->lockRange(kUsedSizeByte, 1, Lock::Exclusive, true, waitSeconds);
}

UsedSizeLock::~UsedSizeLock() {
    if (held_) {
        file_->lockRange(kUsedSizeByte, 1, Lock::Unlock);
    }
}

RecordChangeLock::RecordChangeLock(const QString& folder, double waitSeconds) {
    file_ = openLockFile(folder);
    held_ = file_ && file_->lockRange(kRecordChangeByte, 1, Lock::Exclusive, true, waitSeconds);
}

RecordChangeLock::~RecordChangeLock() {
    if (held_) {
        file_->lockRange(kRecordChangeByte, 1, Lock::Unlock);
    }
}

void writeUsedSize(const QString& iniFile, std::int64_t total) {
    const QString folder = folderOfIni(iniFile);
    const QString text = QString::number(total);
    const QString target = folder + text + kMarkerSuffix;
    QStringList names;
    services::fileTools().FindFirst(folder + QStringLiteral("*.size"), &names);
    if (!names.isEmpty()) {
        if (folder + names.first() != target) {
            QFile::rename(folder + names.first(), target);
        }
    } else {
        QFile file(target);
        if (file.open(QIODevice::WriteOnly)) {
            file.close();
        }
    }
    try {
        services::iniAccess().WriteValue(kArchiveSettings, kUsedSizeKey, text, iniFile);
    } catch (const std::exception&) {
        // The used size's errors are ignored: the marker keeps the total.
    }
}

QStringList sizeMarkers(const QString& folder) {
    QStringList names;
    services::fileTools().FindFirst(folder + QStringLiteral("*.size"), &names);
    return names;
}

bool settleSizeMarkers(const QString& iniFile) {
    const QString folder = folderOfIni(iniFile);
    const QStringList markers = sizeMarkers(folder);
    if (markers.size() < 2) {
        return false;
    }
    const std::int64_t total = pageFileBytes(folder);
    for (const QString& name : markers.mid(1)) {
        QFile::remove(folder + name);
    }
    writeUsedSize(iniFile, total);
    return true;
}

std::int64_t pageFileBytes(const QString& folder) {
    std::int64_t total = 0;
    forEachPageFile(folder,
                    [&](const QString&, std::int32_t, std::int64_t size) { total += size; });
    return total;
}

std::unique_ptr<ArchiveSession> ArchiveSession::join(const QString& iniFile, dao::Database& db,
                                                     services::Notices& notices,
                                                     double waitSeconds) {
    const QString folder = folderOfIni(iniFile);
    std::optional<fileshare::SharedFile> file = openLockFile(folder);
    if (!file) {
        return nullptr;
    }
    const bool alone = file->lockRange(kSessionByte, 1, Lock::Exclusive);
    if (!alone && !file->lockRange(kSessionByte, 1, Lock::Shared, true, waitSeconds)) {
        return nullptr; // a recovery elsewhere did not end in time
    }
    if (!file->lockRange(kUsedSizeByte, 1, Lock::Exclusive, true, waitSeconds)) {
        return nullptr;
    }
    settleSizeMarkers(iniFile);
    int count = readCount(*file);
    if (alone) {
        if (count > 0) {
            try {
                recover(iniFile, db);
            } catch (const std::exception& e) {
                notices.push_back(services::Notice::warning(services::errorText(e)));
            }
        } else {
            removeTemporaryIniCopies(iniFile);
        }
        count = 0;
    }
    alignIniWithMarker(iniFile);
    writeCount(*file, count + 1);
    file->lockRange(kUsedSizeByte, 1, Lock::Unlock);
    if (alone) {
        file->lockRange(kSessionByte, 1, Lock::Shared);
    }
    return std::unique_ptr<ArchiveSession>(new ArchiveSession(std::move(*file)));
}

ArchiveSession::~ArchiveSession() {
    if (file_.lockRange(kUsedSizeByte, 1, Lock::Exclusive, true, 5.0)) {
        writeCount(file_, readCount(file_) - 1);
        file_.lockRange(kUsedSizeByte, 1, Lock::Unlock);
    }
}

} // namespace tvx::archive
