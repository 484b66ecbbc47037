/*
 * Walks the slot's annotation block in place and replaces rectangles that are partly or wholly off
 * the page with a box in a corner chosen by the slot's orientation.
 */
#include "imaging/core/annotations/ClampAnnotations.h"

#include "imaging/core/annotations/AnnotationBlock.h"
#include "imaging/core/slots/SlotTable.h"
#include "platform/bytes/LittleEndian.h"

namespace tvx::kvscan {

int16_t ClampAnnotationsToPage(int slot) {
    ImageSlot* s = usedSlot(slot);
    if (s == nullptr || s->AnnotationBlock == nullptr) {
        return 0;
    }
    uint8_t* block = globalLock(s->AnnotationBlock);
    if (block == nullptr) {
        return 0;
    }
    const int32_t w = s->Width;
    const int32_t h = s->Height;
    const uint16_t orientation = s->Orientation;
    int16_t moved = 0;
    anno::forEachEntry(block, globalSize(s->AnnotationBlock), [&](uint8_t* e, std::size_t) {
        int32_t l = le::i16(e + 4);
        int32_t t = le::i16(e + 6);
        int32_t r = le::i16(e + 8);
        int32_t b = le::i16(e + 10);
        // Coordinates run from 0 to w - 1 and h - 1, so a right edge equal to the width already
        // counts as off the page.
        bool onPage = l >= 0 && r >= 0 && t >= 0 && b >= 0 && l < w && r < w && t < h && b < h;
        if (onPage) {
            return;
        }
        switch (orientation) {
        case 0:
            l = 0, t = 0, r = 200, b = 200;
            break;
        case 90:
            l = w - 201, t = 0, r = w - 1, b = 200;
            break;
        case 180:
            l = w - 201, t = h - 201, r = w - 1, b = h - 1;
            break;
        case 270:
            l = 0, t = h - 201, r = 200, b = h - 1;
            break;
        // Other orientations keep the entry's own coordinates, which are then only cut below.
        default:
            break;
        }
        // Needed on pages smaller than the box: at width 150 and orientation 90, l is -51 and
        // becomes 0, while r is 149.
        l = l < 0 ? 0 : l;
        t = t < 0 ? 0 : t;
        r = r >= w ? w - 1 : r;
        b = b >= h ? h - 1 : b;
        le::put16(e + 4, static_cast<uint32_t>(l));
        le::put16(e + 6, static_cast<uint32_t>(t));
        le::put16(e + 8, static_cast<uint32_t>(r));
        le::put16(e + 10, static_cast<uint32_t>(b));
        moved = 1;
    });
    return moved;
}

} // namespace tvx::kvscan
