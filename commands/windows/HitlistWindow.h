#pragma once
// The hit-list window (frm_Hitlist, found as kHitlistWindow) in all its
// roles: the holder of the two hit lists, their sorting, the window's
// layout; the tools of its context menu are a role of their own
// (HitlistTools.h). Other windows and the DDE server reach it through the
// role they use; each role has one stand-in in testsupport/.

#include "commands/windows/HitListLayout.h"
#include "commands/windows/HitListSorting.h"
#include "commands/windows/HitLists.h"

namespace tvx::commands {

class HitlistWindow : public virtual HitLists,
                      public virtual HitListSorting,
                      public virtual HitListLayout {};

} // namespace tvx::commands
