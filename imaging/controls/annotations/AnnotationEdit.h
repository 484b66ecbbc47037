#pragma once
// The operations the mouse modes make on the shown page's annotation block:
// hit tests, adding, moving and resizing, deleting. Offsets name entries by
// their byte offset in the block (entries start at 10; 0 = none). The block
// is in the slot's current orientation.

#include "imaging/controls/viewstate/ViewerState.h"

#include <QByteArray>

#include <cstdint>

namespace tvx::kvscan::annotations {

struct EntryHeader {
    uint16_t size = 0;
    uint16_t kind = 0;
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    int16_t sourceX = 0; // pixel-edit regions
    int16_t sourceY = 0;
};

// Blocks never grow past what their 16-bit length field can say.
inline constexpr std::size_t kMaxBlockBytes = 65535;

uint32_t hitTestAnnotation(const view::ViewerState& s, int x, int y);
int16_t hitTestAnnotationEdges(const view::ViewerState& s, uint32_t offset, int x, int y);
// Number among the zones (from 1, block order); 0 when no zone starts there.
int16_t zoneNumberOf(int slot, uint32_t offset);
bool readAnnotationHeader(int slot, uint32_t offset, EntryHeader& out);
// Appends an entry; its offset, or 0 when the block would pass 65,535
// bytes or memory runs out (the block then stays as it was).
uint32_t addAnnotation(int slot, uint16_t kind, int l, int t, int r, int b, const QByteArray& data);
void moveOrResizeAnnotation(view::ViewerState& s, uint32_t offset, int dx, int dy);
void deleteAnnotation(int slot, uint32_t offset);

// The text bytes of a note; replacing them refuses a block that would pass
// 65,535 bytes (false, the block unchanged).
QByteArray noteText(int slot, uint32_t offset);
bool replaceNoteText(int slot, uint32_t offset, const QByteArray& text);

// The page's unchanged bilevel copy that pixel-edit regions take their
// pixels from, made at the first region.
void ensurePixelEditSource(int slot);
// The page becomes white apart from its pixel-edit regions, each showing
// the unchanged copy's pixels from its source point. 1; -1 without block or
// copy.
int16_t rebuildPixelEditRegions(int slot);

} // namespace tvx::kvscan::annotations
