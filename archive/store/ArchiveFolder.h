#pragma once
// Where the parts of an archive lie. Archives made on Windows name their
// folder and files in any letter case ("FINANCE.QBX", "finance.qbx",
// "qbxdata.mdb"), while the program writes the names in capitals: every
// lookup here matches without regard to case and falls back to the
// program's own spelling when nothing exists yet.

#include <QString>

namespace tvx::store {

// The folder of the archive (".QBX") or library (".QBL") at ArchivePath
// (the path without the folder extension), without a trailing separator.
QString archiveFolderPath(const QString& archivePath, bool library = false);

// The file `name` inside `folder`, in the letter case it has on disk, or
// folder/name when there is none.
QString fileInFolder(const QString& folder, const QString& name);

// The folder of an INI path: the path without its file name, with a
// trailing separator.
QString folderOfIni(const QString& iniPath);

} // namespace tvx::store
