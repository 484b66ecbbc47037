#pragma once
// The change marker of the open archive: one empty "*.ver" file in the
// archive folder whose random name changes after every change to the
// archive's records or page files, so that anyone watching the folder sees
// that the archive changed.

namespace tvx::archive {

// Renames the marker of the archive at ArchivePath to a new random name, or
// creates one when there is none; nothing in library mode. A marker that
// another workstation renamed meanwhile counts as done. Other failures are
// run-time errors.
void Update_VersionFile();

} // namespace tvx::archive
