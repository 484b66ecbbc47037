#include "shell/files/VersionFile.h"

#include "shell/components/FileTools.h"
#include "shell/files/TempFiles.h"
#include "shell/state/ProgramState.h"

#include "archive/store/ArchiveFolder.h"

#include "platform/vbrt/RuntimeError.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tvx::shell {

void Update_VersionFile() {
    const ProgramState& s = programState();
    if (s.LibraryMode) {
        return;
    }
    const QString folder = store::archiveFolderPath(s.ArchivePath) + u'/';
    QStringList markers;
    fileTools().FindFirst(folder + QStringLiteral("*.ver"), &markers);
    // The new name is taken by creating it: it cannot belong to anyone else.
    const QString fresh = Get_TempFileName(folder, QStringLiteral("ver"), QString());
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
    throw vbrt::RuntimeError(vbrt::PathFileAccessError, "Cannot rename the change marker " +
                                                            from.toStdString() + ": " +
                                                            std::strerror(err));
}

} // namespace tvx::shell
