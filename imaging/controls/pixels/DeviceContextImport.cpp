/*
 * Turns the picture behind a painting context into a new bilevel slot. The handle leads to the
 * painter and its QImage, createImage makes the slot, and each grey pixel below the threshold then
 * sets one bit in it.
 */
#include "imaging/controls/pixels/DeviceContextImport.h"

#include "imaging/controls/handles/HandleRegistry.h"
#include "imaging/core/common/ResultCodes.h"
#include "imaging/core/pagefile/CreateImage.h"
#include "imaging/core/slots/SlotTable.h"

#include <QImage>
#include <QPainter>

namespace tvx::kvscan {

int16_t importDeviceContext(void* window, int32_t context, int32_t width, int32_t height,
                            int32_t xdpi, int32_t ydpi) {
    QPainter* painter = handles::contextPainter(context);
    auto* source = painter != nullptr ? dynamic_cast<QImage*>(painter->device()) : nullptr;
    if (source == nullptr) {
        return rc::Refused;
    }
    // Only the low 16 bits count: 65636 becomes 100, and -1 becomes 65535.
    const int w = static_cast<uint16_t>(width);
    const int h = static_cast<uint16_t>(height);
    const int16_t slot = createImage(window, w, h, xdpi, ydpi, nullptr, 0);
    if (slot < 0) {
        return slot;
    }
    ImageSlot& s = *usedSlot(slot);
    // What the painter drew so far, as grey levels; outside it stays white.
    const QImage grey = source->copy(0, 0, w, h).convertToFormat(QImage::Format_Grayscale8);
    const int rows = hasDoubledRows(s) ? 2 : 1;
    for (int y = 0; y < h; ++y) {
        const uchar* in = y < grey.height() ? grey.constScanLine(y) : nullptr;
        for (int k = 0; k < rows; ++k) {
            // With doubled rows each source row is written twice: y = 3 fills slot rows 6 and 7.
            uint8_t* out = slotRowFromTop(s, y * rows + k);
            for (int x = 0; x < w; ++x) {
                if (in != nullptr && x < grey.width() && in[x] < 128) {
                    // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1. Bits are only
                    // set, never cleared.
                    out[x >> 3] = static_cast<uint8_t>(out[x >> 3] | (0x80 >> (x & 7)));
                }
            }
        }
    }
    s.RowsAppended = s.Height;
    // The next paint of the page has to render its display again.
    s.DisplayDirty = 1;
    return slot;
}

} // namespace tvx::kvscan
