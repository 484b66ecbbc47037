#include "archive/location/VersionFile.h"

#include "services/components/FileTools.h"
#include "services/files/TempFiles.h"
#include "services/state/ProgramState.h"

#include "archive/location/ArchiveFolder.h"

#include "platform/vbrt/RuntimeError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tvx::archive {

QString versionMarkerName(const QString& folder) {
    const QStringList markers =
        QDir(folder).entryList({QStringLiteral("*.ver")}, QDir::Files | QDir::Hidden, QDir::Name);
    return markers.isEmpty() ? QString() : markers.first();
}

void Update_VersionFile() {
    const services::ProgramState& s = services::programState();
    if (s.LibraryMode) {
        return;
    }
    const QString folder = archive::archiveFolderPath(s.ArchivePath) + u'/';
    QStringList markers;
    services::fileTools().FindFirst(folder + QStringLiteral("*.ver"), &markers);
    // The new name is taken by creating it: it cannot belong to anyone else.
    const QString fresh = services::Get_TempFileName(folder, QStringLiteral("ver"), QString());
    if (markers.isEmpty()) {
        return; // the new empty file is the marker
    }
    QByteArray from = QFile::encodeName(folder + markers.first());
    QByteArray to = QFile::encodeName(fresh);
    if (std::rename(from.constData(), to.constData()) == 0) {
        return;
    }
    int err = errno;
    std::remove(to.constData());
    if (err == ENOENT) {
        return; // another workstation renamed it just now: the change shows all the same
    }
    // Shares that keep Windows rules refuse to rename onto an existing file;
    // with the reservation gone the plain rename goes through.
    if (std::rename(from.constData(), to.constData()) == 0) {
        return;
    }
    err = errno;
    // The change marker cannot be renamed.
    throw vbrt::RuntimeError(
        vbrt::PathFileAccessError,
        vbrt::runtimeErrorText(vbrt::PathFileAccessError,
                               from.toStdString() + ": " + std::strerror(err)));
}

} // namespace tvx::archive
