#pragma once
// The process-wide layered compression run that turns an image slot into a
// layered page file row by row. It starts when a slot is created with
// ImageType 12 and an output file, or when KVSaveImage saves in format 12;
// one run at a time, and a new run finishes the one before.

#include "imaging/core/files/OpenFile.h"
#include "imaging/core/palvera/PvCallbacks.h"

#include "codec/include/pvcodec.h"

#include <cstdint>
#include <vector>

namespace tvx::kvscan::palvera {

// How a slot's rows reach the codec.
enum class RowKind { Bilevel, Grey, Colour };

// The page a run codes, as the codec is told it before the first row.
struct RunShape {
    uint32_t width = 0;
    uint32_t lines = 0; // rows coded: half the slot's rows when they are doubled
    uint32_t dpi = 0;   // the nominal horizontal resolution
    RowKind kind = RowKind::Colour;
    bool doubled = false;
};

// Gives a codec run every property of a page of `shape`, from the
// compression settings (bilevel pages with their own fixed layers).
void setRunProperties(IPV_CompressProcess* h, const RunShape& shape);

struct CompressionContext {
    IPV_CompressProcess* handle = nullptr;
    int16_t slot = 0;
    RowKind kind = RowKind::Colour;
    RunShape shape;
    uint32_t rowsTaken = 0;
    int nextRow = 0; // page row (from the top) taken next
    std::vector<uint8_t> rowBuffer;
    PageOutput output; // the file and the codec's end of data
};

CompressionContext& compressionContext();
// Forgets the run without touching the codec or the file; releases the
// handle when one is still held.
void clearCompressionContext(CompressionContext& context);
// Whether a run is open, on `slot` or (0) on any slot.
bool compressionRunning(int16_t slot = 0);

// Starts a run on `file` for `slot`. 1 or a negative code (-11 bad slot,
// -200 no row buffer).
int16_t StartPVCompression(CompressionContext& context, CodecFile file, int slot);
// Hands the slot's next row to the codec. 1, -2 without a run, or the
// codec's code minus 400.
int16_t CompressPVRow(CompressionContext& context);
// Ends the codec run and marks the page: moved directory link, QPV marks,
// tail page with the extra data. 1 or a negative code; the context is
// cleared in every case.
int16_t FinishPVCompression(CompressionContext& context);

// The whole slot at once (save format 12).
int16_t SavePVPage(OpenFile& file, int slot);

} // namespace tvx::kvscan::palvera
