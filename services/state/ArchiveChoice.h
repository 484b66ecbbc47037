#pragma once
// The program-wide values through which the open-archive dialog hands its
// choice to the main window's open command, and the lists behind the
// dialog's entries.

#include <QString>
#include <QStringList>

namespace tvx::services {

struct ArchiveChoice {
    // Display name of the chosen archive: the entry's name part, trimmed and
    // upper-cased; empty after a load that ended without OK.
    QString ArchiveName;
    // The archive root and the folder path of the chosen archive without
    // its folder extension (/media/disk/FINANCE for /media/disk/FINANCE.QBX).
    QString ChosenArchivePath;
    // Folder paths relative to the root, without ".QBX", one per archive
    // entry, addressed by the entry's item data.
    QStringList ArchivePathList;
    // Library folders (root, separator, name with ".QBL"), one per library entry.
    QStringList LibraryPathList;
    // The root last chosen in send-to mode (kept for the run).
    QString SendToDrive;
};

ArchiveChoice& archiveChoice();

} // namespace tvx::services
