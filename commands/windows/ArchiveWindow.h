#pragma once
// The archive window (frm_Archiv, found as kArchiveWindow) in all its
// roles. Other windows and DDE reach it through the one role they use:
// the command target, the search runner, the page shower, the work rows,
// the keyword cells (the record it shows follows search::HitList); each
// role has one stand-in in testsupport/ for the unit tests of the windows
// that use it. The open archive (archive::ArchiveStore) is handed to the
// windows by start-up; which record and page the window shows and its view
// settings are the window's own.

#include "commands/windows/ArchiveCommandTarget.h"
#include "commands/windows/KeywordCellPane.h"
#include "commands/windows/KeywordCells.h"
#include "commands/windows/PageShower.h"
#include "commands/windows/SearchRunner.h"
#include "commands/windows/WorkRows.h"

namespace tvx::commands {

class ArchiveWindow : public virtual ArchiveCommandTarget,
                      public virtual SearchRunner,
                      public virtual PageShower,
                      public virtual WorkRows,
                      public virtual KeywordCells,
                      public virtual KeywordCellPane {};

} // namespace tvx::commands
