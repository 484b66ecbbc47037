// Start-up step for the Group 4 coder: its run decode tables.

#include "imaging/core/g4/G4Coder.h"

namespace tvx::kvscan {

void buildCoderRunTables()
{
    tvx::g4::BuildRunTables();
}

} // namespace tvx::kvscan
