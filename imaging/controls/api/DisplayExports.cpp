// Exports of the window side of the display.

#include "imaging/controls/handles/HandleRegistry.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/slots/SlotTable.h"
#include "imaging/include/kvscan.h"

using namespace tvx::kvscan;

extern "C" {

int16_t KVPaintImage(int16_t slot, void* window) {
    handles::WindowSink* sink = handles::windowSink(window);
    // Slot 0 skips the page checks and goes straight to the sink, as KVPaintBlack does. For other
    // slots, a missing page or display is reported before a bad window.
    if (slot != 0) {
        const ImageSlot* s = usedSlot(slot);
        if (s == nullptr || s->DisplaySlot == 0 || usedSlot(s->DisplaySlot) == nullptr) {
            return rc::BadSlot;
        }
    }
    if (sink == nullptr) {
        return rc::BadArgument;
    }
    return sink->paintSlot(slot);
}

// Takes no page slot, so only the window can be refused here.
int16_t KVPaintBlack(void* window) {
    handles::WindowSink* sink = handles::windowSink(window);
    if (sink == nullptr) {
        return rc::BadArgument;
    }
    return sink->paintSlot(0);
}

} // extern "C"
