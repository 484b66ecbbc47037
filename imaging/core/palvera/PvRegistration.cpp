#include "imaging/core/palvera/PvRegistration.h"

#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/host/HostHooks.h"
#include "imaging/core/load/LoaderHooks.h"
#include "imaging/core/palvera/PvCompression.h"
#include "imaging/core/palvera/PvLayeredLoader.h"
#include "imaging/core/palvera/PvRecords.h"
#include "imaging/core/save/SaveHooks.h"
#include "imaging/core/slots/SlotTable.h"

namespace tvx::kvscan::palvera {

namespace {

int16_t startOnSlotFile(int16_t slot) {
    const ImageSlot* s = usedSlot(slot);
    if (s == nullptr) {
        return rc::BadSlot;
    }
    return StartPVCompression(compressionContext(), CodecFile::ofTable(s->OutputFile), slot);
}

void finishRun() {
    FinishPVCompression(compressionContext());
}

} // namespace

void registerLayeredBinding() {
    ResetPVSettings();
    setLayeredCompressionHooks(&startOnSlotFile, &finishRun, &compressionRunning);
    load::setLayeredPageLoader(&LoadLayeredPage);
    save::setLayeredPageSaver(&SavePVPage);
}

} // namespace tvx::kvscan::palvera
