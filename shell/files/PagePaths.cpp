/*
 * Builds the paths of numbered page files and takes paths apart. Page numbers become eight digits,
 * whose first three pairs name nested folders. Get_ImagePath only composes the text, while
 * Get_ContainerImagePath also creates missing folders on disk. Get_FileExtension and Map_UncPath
 * work on given paths.
 */
#include "shell/files/PagePaths.h"

#include "shell/components/FileTools.h"

#include "archive/store/ArchiveFolder.h"

#include "platform/vbrt/NumberFormat.h"
#include "platform/vbrt/RuntimeError.h"

#include <QDir>
#include <QFileInfo>

namespace tvx::shell {
namespace {

QString eightDigits(std::int32_t number) {
    // The limit keeps the name at eight digits, on which the folder split relies.
    if (number < 0 || number > kMaxPageFileNumber) {
        throw vbrt::RuntimeError(
            vbrt::InvalidProcedureCall,
            "Page-file number " + std::to_string(number) +
                " is outside 0 to 99,999,999; no page file can be named by it.");
    }
    return vbrt::FormatNumber(number, "00000000", QLocale::c());
}

QString archiveFolder(const QString& archivePath) {
    QString tail = archivePath.right(4).toUpper();
    if (tail == QLatin1String(".QBX") || tail == QLatin1String(".QBF")) {
        return archivePath;
    }
    // Archives made elsewhere may spell the folder ".qbx": use the one on disk.
    return store::archiveFolderPath(archivePath);
}

} // namespace

// Number 1234567 becomes "01234567" and gives Base/01/23/45/01234567.TIF. A number out of range
// throws from eightDigits.
QString Get_ImagePath(const QString& Base, std::int32_t Number) {
    QString d = eightDigits(Number);
    return Base + u'/' + d.mid(0, 2) + u'/' + d.mid(2, 2) + u'/' + d.mid(4, 2) + u'/' + d +
           QStringLiteral(".TIF");
}

// Number 0 stands for the archive's temporary image. Other numbers out of range give an empty path
// here, before eightDigits could throw.
QString Get_ContainerImagePath(const QString& ArchivePath, std::int32_t Number) {
    QString folder = archiveFolder(ArchivePath);
    if (Number == 0) {
        return folder + QStringLiteral("/tempimage.$$$");
    }
    if (Number < 0 || Number > kMaxPageFileNumber) {
        return {};
    }
    QString d = eightDigits(Number);
    QString level1 = folder + u'/' + d.mid(0, 2);
    QString level2 = level1 + u'/' + d.mid(2, 2);
    QString level3 = level2 + u'/' + d.mid(4, 2);
    // mkdir makes one level at a time, so the folders are created from the top down. If one fails
    // the result is empty, and levels already made stay.
    if (!QFileInfo(level3).isDir()) {
        for (const QString& level : {level1, level2, level3}) {
            if (!QFileInfo(level).isDir() && !QDir().mkdir(level)) {
                return {};
            }
        }
    }
    return level3 + u'/' + d + QStringLiteral(".TIF");
}

// The extension comes without its dot: "a.tar.gz" gives "gz". In "/a.b/c" the last dot belongs to
// a folder, so the result is empty.
QString Get_FileExtension(const QString& Path) {
    qsizetype dot = Path.lastIndexOf(u'.');
    if (dot < 0) {
        return {};
    }
    QString after = Path.mid(dot + 1);
    if (after.contains(u'/') || after.contains(u'\\')) {
        return {};
    }
    return after;
}

// Replaces server and share by the drive GetDrive names for them. If that is "/mnt/x/",
// "\\srv\share\dir\a.tif" becomes "/mnt/x/dir/a.tif". A path with nothing below the share, or with
// no drive, comes back unchanged.
QString Map_UncPath(const QString& Path) {
    bool backslashes = Path.startsWith(QLatin1String("\\\\"));
    if (!backslashes && !Path.startsWith(QLatin1String("//"))) {
        return Path;
    }
    QChar sep = backslashes ? u'\\' : u'/';
    // The fourth separator starts the part below the share.
    qsizetype p = Path.indexOf(sep, 2);
    if (p < 0) {
        return Path;
    }
    p = Path.indexOf(sep, p + 1);
    if (p < 0) {
        return Path;
    }
    QString drive = fileTools().GetDrive(Path);
    if (drive.isEmpty()) {
        return Path;
    }
    QString rest = Path.mid(p);
    rest.replace(u'\\', u'/');
    // rest begins with its own separator, so the drive's trailing one is dropped to avoid a double
    // slash.
    if (drive.endsWith(u'/')) {
        drive.chop(1);
    }
    return drive + rest;
}

} // namespace tvx::shell
