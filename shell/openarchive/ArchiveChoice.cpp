/*
 * Holds the one ArchiveChoice that callers share, built at first use.
 */
#include "shell/openarchive/ArchiveChoice.h"

namespace tvx::shell {

ArchiveChoice& archiveChoice() {
    static ArchiveChoice choice;
    return choice;
}

} // namespace tvx::shell
