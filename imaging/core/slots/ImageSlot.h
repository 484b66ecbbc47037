#pragma once
// The image slot record. Every image the library handles lives in one of
// the 33 records of the process-wide slot table (record 0 is never used).
// The viewer and thumbnail controls read these fields directly through
// GetImageSlotTable(), so the order and types below are shared with them:
// change them only together with the controls.
//
// A slot's pixels are a bottom-up device-independent bitmap in segment 0:
// a 40-byte BITMAPINFOHEADER, the colour table, filler rows of 0xFF, then
// the image rows, bottom row first, each Stride bytes (a multiple of 4).
// Page row r (counted from the top) starts at
// PixelOffset + (Height - 1 - r) * Stride.
//
// The record is plain data (a quarter turn exchanges two records whole), so
// it holds bare handles; FreeImageSlot() releases them.

#include "imaging/core/memory/GlobalMemory.h"

#include <cstdint>
#include <type_traits>

namespace tvx::kvscan {

inline constexpr int kSlotCount = 33; // record 0 unused; slots 1..32
inline constexpr int kSegmentCount = 64;
inline constexpr int kThumbnailWidth = 112;
inline constexpr int kThumbnailHeight = 159;
inline constexpr int kFileNameBytes = 256;
// Owner marker of the controls' own temporary slots.
inline constexpr int16_t kControlsOwnerMarker = 32001;

struct ImageSlot {
    // Bitmap memory. Only segment 0 is ever allocated here; the other
    // entries exist because the controls walk the list. A non-zero first
    // segment marks the slot in use.
    GlobalHandle Segments[kSegmentCount];
    uint32_t SegmentSizes[kSegmentCount]; // used bytes of each segment

    int16_t OwnerSlot;    // the page a display, thumbnail or companion slot serves; 0 for a page
    uint32_t PixelOffset; // offset of the bottom row in segment 0
    uint16_t Width;
    uint16_t Height;         // rows held (twice the page's rows when rows are doubled)
    uint16_t RowsAppended;   // rows that hold image data so far
    uint16_t RowsRendered;   // streamed writer: rows passed to the display slot
    uint16_t Stride;         // bytes per stored row, a multiple of 4
    uint16_t PackedRowBytes; // (BitsPerPixel * Width + 7) / 8
    uint16_t ZoomedWidth;    // display slot: page size at the zoom; thumbnail: area the page fills
    uint16_t ZoomedHeight;

    // Streamed writer's pending-row buffer (65,097 bytes).
    uint16_t PendingFill;
    uint16_t PendingConsumed;
    uint16_t StreamingDisplay; // display slot of a page that streams in
    GlobalHandle PendingBuffer;

    // Group 4 change lists, 65,536 bytes each (current and reference row).
    GlobalHandle CurrentChangeList;
    int16_t* CurrentChangeListData;
    GlobalHandle ReferenceChangeList;
    int16_t* ReferenceChangeListData;

    // Coder state kept between streamed calls.
    uint8_t CoderBitOffset;   // saved bit offset of the code reader; 0 on creation
    uint8_t NoRowTakenYet;    // 255 on creation
    GlobalHandle CodedOutput; // 64 KB coded-output buffer of the streamed writer
    uint16_t CodedOutputFill;
    uint8_t CoderBitPosition; // 7 on creation

    uint8_t BitsPerPixel; // 1, 4, 8 or 24
    uint8_t BitsPerSample;
    uint8_t SamplesPerPixel;
    uint8_t RequestedBitsPerSample;   // as the creator asked; they choose the thumbnail's depth
    uint8_t RequestedSamplesPerPixel; // a request of 0 is recorded as 1

    GlobalHandle IndexData; // packed index record for the page file being written
    uint16_t IndexDataLength;

    uint32_t FileBytes;  // bytes of the page file written so far, or of the file loaded
    uint32_t ImageBytes; // bytes of coded image data

    uint16_t Type;          // ImageType
    uint16_t TypeAsCreated; // ImageType the creator passed

    uint16_t DpiX; // nominal resolutions, as the creator or the file gives them
    uint16_t DpiY;
    uint16_t StoredDpiX; // resolutions of the rows as held in memory (doubled rows
    uint16_t StoredDpiY; // double the vertical value)

    int32_t OutputFile;  // handle of the page file being written (files/FileTable.h); 0 none
    uint32_t CodedBytes; // bytes the coder delivered to the output file

    // Paint position and its mapping to source columns and rows.
    uint16_t PaintX;
    uint16_t PaintY;
    uint16_t PaintSourceX;
    uint16_t PaintSourceY;
    int16_t PaintErrorX;
    int16_t PaintErrorY;

    int16_t DisplaySlot;
    int16_t ThumbnailSlot;
    int16_t PixelEditSource; // companion slot: the page's unchanged bilevel copy

    // Rendering state, kept by the display renderer.
    uint8_t ScrollXPending;
    uint8_t ScrollYPending;
    uint16_t RenderedPaintX;
    uint16_t RenderedPaintY;
    uint16_t DisplayRowsReady;
    uint16_t DisplayRowsPainted;

    uint16_t Orientation;  // 0, 90, 180 or 270 degrees clockwise
    uint8_t DisplayDirty;  // 1: render the display slot again
    uint8_t ReductionMode; // 0 greyscale, 1 bitonal, 2 black and white

    char FileName[kFileNameBytes]; // NUL-terminated

    uint32_t DataOffset; // file position behind a colour page's header

    GlobalHandle AnnotationBlock; // in the slot's current orientation; null when none

    // The viewer's drawing context for the slot (opaque to the core).
    void* DcWindow;
    void* DcBitmap;
    void* DcOldBitmap;
    void* DcWindowDC;
    void* DcWindowDCObject;
    void* MemoryDC;

    uint8_t GeometryChanged; // new-image flag: set when created or rebuilt, cleared by the viewer
    uint8_t InvertFlag;      // rows arrive with 1 = white
    uint16_t IncomingRowLength; // bytes per row handed to the streamed writer
    uint16_t PcxHeaderWord;     // bytes 126-127 of a loaded PCX file

    // Print data (KVSetPrintParameter and the print engine).
    GlobalHandle HeaderText;
    int32_t HeaderRect[4]; // left, top, right, bottom in printer pixels
    int32_t HeaderRestRect[4];
    GlobalHandle TrailerText;
    uint16_t NotePage;
    uint16_t DuplexPadding;

    uint16_t BorderRows; // blank top rows added by a bitmap conversion
};

static_assert(std::is_trivially_copyable_v<ImageSlot>);
static_assert(std::is_standard_layout_v<ImageSlot>);

// Linear view of a slot's bits-per-pixel question, used all over the core.
inline bool isColourSlot(const ImageSlot& s) {
    return s.BitsPerPixel == 24;
}

// True when the nominal horizontal resolution is exactly twice the vertical
// one: such a slot holds every scanned row twice.
inline bool hasDoubledRows(const ImageSlot& s) {
    return s.DpiX != 0 && s.DpiX == 2 * static_cast<uint32_t>(s.DpiY);
}

} // namespace tvx::kvscan
