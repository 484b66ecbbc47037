#pragma once
// The process-wide table of image slots and the operations that create,
// free and address them. Slot numbers are 1..32; record 0 is never used.

#include "imaging/core/slots/ImageSlot.h"

#include <cstddef>
#include <cstdint>

namespace tvx::kvscan {

// Record 0 first; never null.
ImageSlot* GetImageSlotTable();

// The record of a slot number 1..32 that is in use, else null.
ImageSlot* usedSlot(int slot);
inline bool isUsedSlot(int slot) {
    return usedSlot(slot) != nullptr;
}
// The record of any number 1..32, used or not, else null.
ImageSlot* slotRecord(int slot);

// Address of the first pixel row byte (the bottom row) of a slot in use.
uint8_t* slotPixels(const ImageSlot& s);
// Address of page row `row` counted from the top.
uint8_t* slotRowFromTop(const ImageSlot& s, int row);

// Exchanges the fields that describe two slots' pixels (memory, sizes,
// depth, resolutions). A slot whose page is turned or cut takes a new
// slot's pixels this way, so that everything else (file, annotations,
// linked slots, print data, index record, an open page file) stays with
// its number.
void exchangeSlotPixels(ImageSlot& a, ImageSlot& b);

// New slot with a zero-filled bottom-up bitmap; slot number or -3, -10,
// -200, -201. See the depth rules in SlotTable.cpp.
int16_t AllocImageSlot(int width, int height, int bitsPerSample, int samplesPerPixel, int owner,
                       int paletteKind);
// AllocImageSlot with (1, 1) for 1 bit and (8, 0) for 8 bits; other bits -3.
int16_t AllocGraySlot(int width, int height, int bits, int owner, int paletteKind);
// Frees a slot with its display, thumbnail and companion slots. Without
// `forced` a linked slot is refused. 1, -11 or -202.
int16_t FreeImageSlot(int slot, bool forced);
int16_t CreateDisplaySlot(int slot, void* window);
int16_t CreateMinipicSlot(int slot);
// The Group 4 change lists; the slot is freed when they cannot be had.
int16_t AllocChangeLists(int slot);

// Byte access across the slot's segments (offset 0 = the bitmap header).
// At most 65,536 bytes a call; the count, or -220 / -221.
int32_t ReadSlotBytes(int slot, uint32_t offset, void* buffer, uint32_t count);
int32_t WriteSlotBytes(int slot, uint32_t offset, const void* buffer, uint32_t count);
int32_t CopyFromSegment(GlobalHandle segment, uint32_t offset, void* buffer, uint32_t count);
int32_t CopyToSegment(GlobalHandle segment, uint32_t offset, const void* buffer, uint32_t count);

// Layout numbers of a bitmap, shared by the allocator and its tests.
struct BitmapLayout {
    uint32_t stride = 0;
    uint32_t colourTableBytes = 0;
    uint32_t fillerRows = 0;
    uint32_t pixelOffset = 0;
    uint32_t usedBytes = 0;
    uint64_t blockBytes = 0;
};
BitmapLayout bitmapLayout(uint32_t width, uint32_t height, uint32_t bitsPerPixel);

// Writes the colour table of a depth and palette kind (8 bits: the display
// palette) into `table`, 4 bytes (blue, green, red, 0) per entry.
void writeColourTable(uint8_t* table, int bitsPerPixel, int paletteKind);

} // namespace tvx::kvscan
