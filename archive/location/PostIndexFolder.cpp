/*
 * Works out where waiting page files and their counter lie, and which names count as lying there.
 * The program settings are read anew on each folder question, so a change counts from the next
 * call; a customized folder holds pages and counter alike, whatever the archive path. Turning a
 * name into a path and a path back into a name share one check for plain names.
 */
#include "archive/location/PostIndexFolder.h"

#include "archive/location/ArchiveFolder.h"
#include "services/state/ProgramState.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tvx::archive {

namespace {

QString withSeparator(QString folder) {
    // An empty folder stays empty: a lone "/" would name the root of the file system.
    if (!folder.isEmpty() && !folder.endsWith(u'/')) {
        folder += u'/';
    }
    return folder;
}

bool customized() {
    return services::programState().Settings.CustomizedPostIndex == 1;
}

QString customizedFolder() {
    return withSeparator(services::programState().Settings.CustomizedPostindexPath);
}

} // namespace

QString postIndexFolder(const QString& archivePath) {
    if (customized()) {
        return customizedFolder();
    }
    return withSeparator(fileInFolder(archiveFolderPath(archivePath), kPostIndexFolderName));
}

QString postIndexCounterFolder(const QString& archivePath) {
    if (customized()) {
        return customizedFolder();
    }
    return withSeparator(archiveFolderPath(archivePath));
}

QString postIndexCounterPath(const QString& archivePath) {
    const QString folder = postIndexCounterFolder(archivePath);
    return folder.isEmpty() ? QString() : fileInFolder(folder, kPostIndexCounterName);
}

QString postIndexFileName(std::int32_t number) {
    // The width 8 is only a minimum: 123456789 keeps nine digits here and becomes "23456789.TIF"
    // below.
    const QString digits = QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0'));
    return digits.right(8) + QStringLiteral(".TIF");
}

std::optional<QString> postIndexFilePath(const QString& folder, const QString& name) {
    if (folder.isEmpty() || name.isEmpty() || name == u"." || name == u".." ||
        name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0))) {
        return std::nullopt;
    }
    return withSeparator(folder) + name;
}

std::optional<QString> nameInPostIndexFolder(const QString& folder, const QString& path) {
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    const QFileInfo file(path);
    const QString name = file.fileName();
    if (!postIndexFilePath(folder, name)) {
        return std::nullopt;
    }
    // A folder that does not exist resolves to "", so the test for empty keeps two missing folders
    // from passing as the same one. Only the parent of `path` is resolved: the file itself need
    // not exist.
    const QString wanted = QFileInfo(folder).canonicalFilePath();
    const QString actual = QFileInfo(file.path()).canonicalFilePath();
    if (wanted.isEmpty() || actual != wanted) {
        return std::nullopt;
    }
    return name;
}

QStringList waitingPages(const QString& folder) {
    QStringList names;
    if (folder.isEmpty()) {
        return names;
    }
    const QDir dir(folder);
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files)) {
        if (f.suffix().compare(QStringLiteral("tif"), Qt::CaseInsensitive) == 0) {
            names << f.fileName();
        }
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool holdsNoPageFile(const QString& folder) {
    const QDir dir(folder);
    // Hidden and system files count as page files too; subfolders do not. A missing folder lists
    // nothing and gives true.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.compare(kPostIndexCounterName, Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace tvx::archive
