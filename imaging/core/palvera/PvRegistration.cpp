/*
 * Connects slots, loader and saver to the layered codec through registered function pointers. The
 * adapters turn a slot number into work on the one shared compression context, so they serve a
 * single run at a time. A run is started on the slot's output file, fed rows up to a requested
 * total, then finished.
 */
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

// Drops the result of finishing; finishRunOf is the variant that checks the slot and reports it.
void finishRun() {
    FinishPVCompression(compressionContext());
}

int16_t compressRowsOf(int16_t slot, int rows) {
    CompressionContext& context = compressionContext();
    if (!compressionRunning(slot) || slot == 0) {
        return rc::NoThumbnail; // -2: no run codes this slot
    }
    // `rows` is a total, not an increment: with nextRow at 10 and rows 12, two rows are coded, and
    // a total already reached codes none and answers Ok.
    while (context.nextRow < rows) {
        const int16_t r = CompressPVRow(context);
        if (r != rc::Ok) {
            return r;
        }
    }
    return rc::Ok;
}

int16_t finishRunOf(int16_t slot) {
    if (!compressionRunning(slot) || slot == 0) {
        return rc::NoThumbnail;
    }
    return FinishPVCompression(compressionContext());
}

} // namespace

void registerLayeredBinding() {
    ResetPVSettings();
    setLayeredCompressionHooks(&startOnSlotFile, &finishRun, &compressionRunning);
    setLayeredStreamHooks(&compressRowsOf, &finishRunOf);
    load::setLayeredPageLoader(&LoadLayeredPage);
    save::setLayeredPageSaver(&SavePVPage);
}

} // namespace tvx::kvscan::palvera
