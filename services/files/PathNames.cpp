/*
 * Text work on paths that reports no errors: a path without a usable extension gives an empty
 * text, and a network path without a known mount point comes back as it was.
 */
#include "services/files/PathNames.h"

#include "services/components/FileTools.h"

namespace tvx::services {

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
    // In //srv/share/a.tif the first search gives 5 and this one 11, so rest becomes /a.tif;
    // //srv/share alone has nothing below the share and stays as it is.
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
    // rest begins with a slash, so the drive's own must go: /mnt/s/ and /a.tif give /mnt/s/a.tif.
    if (drive.endsWith(u'/')) {
        drive.chop(1);
    }
    return drive + rest;
}

} // namespace tvx::services
