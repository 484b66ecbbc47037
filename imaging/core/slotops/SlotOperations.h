#pragma once
// Operations that make slots from slots: row copies, the attachments a
// duplicate takes along, row-wise combination, trimming to the rows that
// arrived.

#include <cstdint>

namespace tvx::kvscan {

// Copies rows from the top of the source to the top of the target, as many
// as both have (at most the shorter row). 1 or -11.
int16_t CopyImageRows(int target, int source);
// Gives the target copies of the source's annotation block and print texts
// and its file name, orientation, sizes, types and print settings.
// 1 or -200.
int16_t CopySlotAttachments(int target, int source);
// Lays the source over the top rows of the target: mode 3 AND, 13 copy,
// 15 OR (a 24-bit source is copied). -3 when the strides differ, the source
// is higher, or the mode is another; nothing is written then.
int16_t CombineImages(int target, int source, int mode);
// Keeps only the rows that arrived (the top rows of the slot). 1 or -11.
int16_t TrimToPresentRows(int slot);
// Cuts a bilevel slot to the byte columns [fromByte, toByte) and the rows
// [fromRow, toRow) counted from the top: the page becomes 8 x (toByte -
// fromByte) pixels wide. 1, -11, -3 for an empty or outside box or a slot
// that is not bilevel, or the code of allocating the cut page.
int16_t CropToByteBox(int slot, int fromByte, int toByte, int fromRow, int toRow);

// A new bilevel copy of a 24-bit slot (a pixel is black below a sum of
// 384); the new slot, -11, -3 for a slot that is not 24-bit.
int16_t bilevelCopy(int slot);
// A new memory slot holding a copy of the slot with its annotations, file
// name and print data; the new slot or the code of what failed.
int16_t duplicateImage(int slot);
// Fills the slot with test pattern 1 (24-bit bands), 2 (bilevel density in
// percent: 0, 1, 3, 6, 12, 25, 50, 75, 100), 3 (broken lines) or 4 (broken
// columns). 1, -11, or -40 when the pattern does not fit the depth.
int16_t fillTestPattern(int slot, int pattern, int density);

} // namespace tvx::kvscan
