#pragma once
// Moved to imaging/include/kvscan_palvera.h with the other public headers of the
// library; this file only forwards until every includer names the new path.
#include "imaging/include/kvscan_palvera.h"
