#pragma once
// Where the parts of an archive lie: the one place that turns an archive
// path into its folder and names the files inside it. Archives made on
// Windows name their folder and files in any letter case ("FINANCE.QBX",
// "finance.qbx", "qbxdata.mdb"), while the program writes the names in
// capitals: every lookup here matches without regard to case and falls back
// to the program's own spelling when nothing exists yet.

#include <QString>

namespace tvx::archive {

// Folder extensions: archives, libraries, and the folders that hold only
// page files (whose page paths are built the same way).
inline const QString kArchiveFolderExtension = QStringLiteral(".QBX");
inline const QString kLibraryFolderExtension = QStringLiteral(".QBL");
inline const QString kPageFolderExtension = QStringLiteral(".QBF");

// Files of an archive folder.
inline const QString kArchiveIniName = QStringLiteral("QBXDATA.INI");
inline const QString kArchiveDatabaseName = QStringLiteral("QBXDATA.mdb");
inline const QString kLibraryDatabaseName = QStringLiteral("QBXGDATA.mdb");
inline const QString kClusterFileName = QStringLiteral("CLUSTER.CDX");
inline const QString kPasswordRecordName = QStringLiteral("verify.kv1");

// The archive INI's main section.
inline const QString kArchiveSettings = QStringLiteral("Archive Settings");

// The folder of the archive (".QBX") or library (".QBL") at ArchivePath
// (the path without the folder extension), without a trailing separator.
QString archiveFolderPath(const QString& archivePath, bool library = false);

// The folder that holds the page files of a path given with or without its
// ".QBX" or ".QBF" (any case): the path itself when it carries one, else the
// archive folder of the path.
QString pageFolderPath(const QString& path);

// The file `name` inside `folder`, in the letter case it has on disk, or
// folder/name when there is none.
QString fileInFolder(const QString& folder, const QString& name);

// The folder of an INI path: the path without its file name, with a
// trailing separator.
QString folderOfIni(const QString& iniPath);

} // namespace tvx::archive
