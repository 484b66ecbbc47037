// The embedded bit-plane coder of one strip: coefficients grouped in quads
// (nodes) along the band trees of each block, sent plane by plane in three
// passes (single coefficients, pending descendant sets, refinement) with a
// fixed plane offset per band, then the planes below the stop plane raw.
// The writer stops where the strip's byte budget ends (once the quality
// floor is reached); the reader takes whatever prefix it is given.
#pragma once

#include "codec/wavelet/BitStream.h"
#include "codec/wavelet/LayerGeometry.h"
#include "codec/wavelet/Wavelet.h"

#include <cstdint>

namespace tvx::wavelet {

// Node tables of one strip, laid out in one working region.
struct CoderTables {
    uint32_t* state = nullptr;     // per node of the strip
    int32_t* next = nullptr;       // list links
    uint8_t* setPlanes = nullptr;  // writer: plane counts of the 4 sets of a node
    int64_t* blockBase = nullptr;  // per block of the strip: its coefficient 0
    int32_t* position = nullptr;   // per node and coefficient inside a block
    uint32_t* templates = nullptr; // node words of a block without regions, per component
    uint8_t* scratch = nullptr;    // 3 x nodes per block
};

int64_t coderTablesSize(const LayerGeometry& g, bool writer);
// Places the tables and fills what depends only on the layer: positions,
// block bases, and the per-component node words.
void layoutCoderTables(uint8_t* block, const LayerGeometry& g, bool writer, int codingType,
                       CoderTables& t);

struct StripJob {
    const LayerGeometry* geometry = nullptr;
    int16_t* coefficients = nullptr; // the strip, sign-magnitude while coded
    int64_t stripTop = 0;            // first row of the strip in the layer
    int codingType = kWaveletCodingGrey;
    int stopPlane = 2;
    const WaveletRegion* regions = nullptr;
    int32_t regionCount = 0;
    int32_t regionShift = 0;
    CoderTables* tables = nullptr;
    BitStream* stream = nullptr;
};

// The stop plane a CB stop byte means.
int stopPlaneOf(uint8_t stopByte);

struct EncodedStrip {
    Code code = kOk;     // kBadGeometry: a coefficient too large for 31 planes
    int32_t quality = 0; // QualityLevel reached
    int64_t bytes = 0;   // including the end word
};
// Codes the strip (two's complement in, sign-magnitude afterwards) against
// `budget` bytes (the end word included) once `qualityFloor` is reached;
// `streamLimit` is the whole stream's limit.
EncodedStrip encodeStrip(const StripJob& job, int qualityFloor, int64_t budget,
                         int64_t streamLimit);

struct DecodedStrip {
    Code code = kOk;     // kStripNoData when the strip had no data at all
    int32_t quality = 0; // passes decoded (1 for none, 60 for an empty strip)
};
// Decodes into the zeroed strip (sign-magnitude), stopping after `passLimit`
// passes, and leaves the stream behind the strip's end word: by its length
// from the strip table when `stripLength` > 0, else by looking for it.
DecodedStrip decodeStrip(const StripJob& job, int passLimit, int64_t stripStart,
                         int64_t stripLength);

// Sign-magnitude values (bit 15 the sign) to two's complement, in place.
void signMagnitudeToTwos(int16_t* values, int64_t count);

} // namespace tvx::wavelet
