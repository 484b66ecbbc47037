/*
 * Decides from the user level, library mode and the store's state whether records may be changed;
 * each level rule ends in mayWriteArchive, so a closed or read-only archive refuses even the
 * highest level.
 */
#include "archive/store/AccessRights.h"

#include "archive/store/ArchiveStore.h"
#include "shell/state/ProgramState.h"

namespace tvx::store {

bool mayWriteArchive(const ArchiveStore& store) {
    return store.IsOpen() && !store.ReadOnlyArchive;
}

bool maySplitRecords(const ArchiveStore& store) {
    const shell::ProgramState& s = shell::programState();
    return s.UserLevel >= kSplitLevel && !s.LibraryMode && mayWriteArchive(store);
}

// Library mode does not matter here, unlike for splitting and moving.
bool mayHideRecords(const ArchiveStore& store) {
    return shell::programState().UserLevel >= kHideLevel && mayWriteArchive(store);
}

bool mayMovePages(const ArchiveStore& store) {
    const shell::ProgramState& s = shell::programState();
    return s.UserLevel >= kMoveLevel && !s.LibraryMode && mayWriteArchive(store);
}

} // namespace tvx::store
