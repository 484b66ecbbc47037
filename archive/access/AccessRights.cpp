/*
 * Decides whether the current user may change an archive's records, from the user level, the
 * library mode and the archive's own state. The operation checks all end in mayWriteArchive, so a
 * closed or read-only archive refuses at any level. Level and mode are read from programState() at
 * each call, so a change to them counts from the next question on.
 */
#include "archive/access/AccessRights.h"

#include "services/state/ProgramState.h"

namespace tvx::archive {

bool mayWriteArchive(const ArchiveAccess& archive) {
    return archive.open && !archive.readOnly;
}

bool maySplitRecords(const ArchiveAccess& archive) {
    const services::ProgramState& s = services::programState();
    return s.UserLevel >= kSplitLevel && !s.LibraryMode && mayWriteArchive(archive);
}

bool mayHideRecords(const ArchiveAccess& archive) {
    // LibraryMode is not asked here, so level 61 with an open, writable archive is enough even in
    // a library.
    return services::programState().UserLevel >= kHideLevel && mayWriteArchive(archive);
}

bool mayMovePages(const ArchiveAccess& archive) {
    const services::ProgramState& s = services::programState();
    return s.UserLevel >= kMoveLevel && !s.LibraryMode && mayWriteArchive(archive);
}

bool mayWriteMemos(const ArchiveAccess& archive) {
    return services::programState().UserLevel >= kMemoLevel && mayWriteArchive(archive);
}

bool mayEditRecords(const ArchiveAccess& archive) {
    const services::ProgramState& s = services::programState();
    return s.UserLevel >= kEditLevel && !s.LibraryMode && mayWriteArchive(archive);
}

bool mayUsePostIndex(const ArchiveAccess& archive) {
    const services::ProgramState& s = services::programState();
    return s.UserLevel >= kPostIndexLevel && !s.LibraryMode && mayWriteArchive(archive);
}

} // namespace tvx::archive
