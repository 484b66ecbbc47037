/*
 * One object, built at the first call, is shared by all callers.
 */
#include "services/state/ArchiveChoice.h"

namespace tvx::services {

ArchiveChoice& archiveChoice() {
    static ArchiveChoice choice;
    return choice;
}

} // namespace tvx::services
