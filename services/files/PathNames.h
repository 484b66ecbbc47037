#pragma once
// Names of files and network paths.

#include <QString>

namespace tvx::services {

// The text after the last "." of Path, or "" when there is none or a folder
// separator follows it.
QString Get_FileExtension(const QString& Path);

// A network path (\\server\share\rest or //server/share/rest) with its
// server and share replaced by the mount point of that share; other paths,
// and paths of shares that are not mounted, come back unchanged.
QString Map_UncPath(const QString& Path);

} // namespace tvx::services
