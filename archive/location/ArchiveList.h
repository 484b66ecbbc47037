#pragma once
// The list of archive folders below an archive root, with their long names
// and used sizes, as the open-archive dialog shows it.
//
// Drives: an archive root is a folder (a mounted volume, or the folder the
// settings name); archive folders are its sub-folders whose names end in
// ".QBX" in any letter case.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tvx::archive {

struct ArchiveListEntry {
    QString text;         // as the list shows it
    QString relativePath; // below the root, without the extension (archives)
    QString libraryPath;  // root, separator and folder name with ".QBL" (libraries)
};

// The entries of one root, in the order the folders were found. Subfolders
// 0 searches the root only, another value each first-level folder of it;
// Mode 1 lists libraries (".QBL"), any other value archives.
std::vector<ArchiveListEntry> listArchiveFolders(const QString& Drive, std::int16_t Subfolders,
                                                 std::int16_t Mode, std::int16_t language);

// The used size shown for an archive folder, and its long name.
std::int64_t archiveFolderUsedSize(const QString& folder);
QString archiveFolderLongName(const QString& folder);

// The roots the dialog offers: the folders the settings name, the program's
// own drive and the mounted volumes.
QStringList archiveRoots();

// Root and a path below it joined with one separator.
QString joinRoot(const QString& root, const QString& relative);

// The display name an entry gives the chosen archive: the name part,
// trimmed and upper-cased.
QString archiveNameOfEntry(const QString& entryText, std::int16_t language);

} // namespace tvx::archive
