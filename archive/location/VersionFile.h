#pragma once
// The change marker of the open archive: one empty "*.ver" file in the
// archive folder whose random name changes after every change to the
// archive's records or page files, so that anyone watching the folder sees
// that the archive changed.

#include <QString>

namespace tvx::archive {

// The name of the change marker in `folder` as it is now; empty when there
// is none. Anything kept about the archive's records is as old as the
// marker name it was kept with.
QString versionMarkerName(const QString& folder);

// Renames the marker of the archive at ArchivePath to a new random name, or
// creates one when there is none; nothing in library mode. A marker that
// another workstation renamed meanwhile counts as done. Other failures are
// run-time errors.
void Update_VersionFile();

} // namespace tvx::archive
