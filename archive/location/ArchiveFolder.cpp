/*
 * Matches archive, library and file names against what is on disk, one folder level at a time.
 * findEntry does the search, and archiveFolderPath and fileInFolder put the spelling it finds into
 * the path. When it finds nothing they still return a full path, so a caller can create the entry
 * under that name. Nothing is cached, so a result holds for the moment of the call.
 */
#include "archive/location/ArchiveFolder.h"

#include <QDir>
#include <QFileInfo>

namespace tvx::archive {

namespace {

// The entry of `folder` whose name equals `name` ignoring case; the exact
// spelling wins when both exist.
QString findEntry(const QString& folder, const QString& name) {
    // An empty folder means the root here, in line with fileInFolder, which turns it into "/" as
    // well.
    QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    if (QFileInfo::exists(dir.filePath(name))) {
        return name;
    }
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return entry;
        }
    }
    return {};
}

} // namespace

QString archiveFolderPath(const QString& archivePath, bool library) {
    const QString& extension = library ? kLibraryFolderExtension : kArchiveFolderExtension;
    QFileInfo info(archivePath);
    const QString parent = info.path();
    const QString wanted = info.fileName() + extension;
    const QString found = findEntry(parent, wanted);
    if (found.isEmpty()) {
        return archivePath + extension;
    }
    // Replaces just the last part and keeps the rest as the caller wrote it: "/data/finance" with
    // "FINANCE.QBX" on disk gives "/data/FINANCE.QBX".
    return archivePath.left(archivePath.size() - info.fileName().size()) + found;
}

QString pageFolderPath(const QString& path) {
    const QString tail = path.right(4);
    if (tail.compare(kArchiveFolderExtension, Qt::CaseInsensitive) == 0 ||
        tail.compare(kPageFolderExtension, Qt::CaseInsensitive) == 0) {
        return path;
    }
    return archiveFolderPath(path);
}

QString fileInFolder(const QString& folder, const QString& name) {
    const QString found = findEntry(folder, name);
    QString base = folder;
    if (!base.endsWith(u'/')) {
        base += u'/';
    }
    return base + (found.isEmpty() ? name : found);
}

QString folderOfIni(const QString& iniPath) {
    const qsizetype slash = iniPath.lastIndexOf(u'/');
    // The slash is kept; a bare file name without one gives an empty string.
    return slash < 0 ? QString() : iniPath.left(slash + 1);
}

} // namespace tvx::archive
