// Start-up steps for the coders the core binds: the Group 4 coder's run
// decode tables, the JPEG writer that page files use for colour pages and
// their thumbnails, and the layered codec binding with its settings.

#include "imaging/core/g4/G4Coder.h"
#include "imaging/core/jpeg/JpegWriter.h"
#include "imaging/core/pagefile/JpegSlotWriter.h"
#include "imaging/core/palvera/PvRegistration.h"

namespace tvx::kvscan {

void buildCoderRunTables() {
    tvx::g4::BuildRunTables();
    setJpegSlotWriter(&jpeg::WriteSlotAsJpeg);
    palvera::registerLayeredBinding();
}

} // namespace tvx::kvscan
