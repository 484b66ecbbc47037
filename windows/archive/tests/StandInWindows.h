#pragma once
// The windows the archive window drives, stood in for in its tests by the
// stand-ins of testsupport/: the hit list running its queries on the open
// archive, the image and thumbnail windows around the real controls.

#include "testsupport/HitlistStandIn.h"
#include "testsupport/ImageStandIns.h"

namespace tvx::search {
class HitList;
}

namespace tvx::test {

// Registers the stand-ins' makers under the windows' names; the hit-list
// stand-in shows `hitList`, the archive window's.
void registerStandInWindows(search::HitList& hitList);

} // namespace tvx::test
