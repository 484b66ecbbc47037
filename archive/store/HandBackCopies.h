#pragma once
// A page handed back from the page tree to the post-index folder must not
// leave a record that names a page file no longer there, however the
// workstation ends. So it is first copied into the post-index folder under
// a hidden name that tells its page-file number and the name it is to wait
// under; the rows that named it are deleted and committed; then the copy
// takes its waiting name and the page file leaves the tree. The clearing up
// after workstations that ended without closing finishes what such a
// workstation left: a copy whose page file a row still names goes (the page
// stays in its record), one whose page file no row names takes its waiting
// name, and the page file leaves the tree. Only a copy that holds the bytes
// of this archive's page file of its number is finished: a folder set for
// post-indexing is shared by every archive, whose page numbers overlap.

#include <QString>

#include <cstdint>
#include <optional>
#include <set>

namespace tvx::archive {

// The hidden name of the copy of page file `imageFile` that is to wait as
// `waitingName`.
QString handBackCopyName(std::int32_t imageFile, const QString& waitingName);

// Finishes the hand-backs left in `postIndexFolder` (with its trailing
// separator) of the archive folder `archiveFolder`; `named` holds the
// page-file numbers that page rows name. The number of pages that went back
// to the post-index folder.
int finishHandBacks(const QString& postIndexFolder, const QString& archiveFolder,
                    const std::set<std::int32_t>& named);

} // namespace tvx::archive
