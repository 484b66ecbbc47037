// What a reader keeps: the parsed header (first region, its size fixed so
// that a layer reader can allocate it before anything is known of the
// stream) and, from the first Wavelet_Decode on, the decoding progress.
#pragma once

#include "codec/wavelet/BitStream.h"
#include "codec/wavelet/CoefficientCoder.h"
#include "codec/wavelet/LayerGeometry.h"
#include "codec/wavelet/LiftingTransform.h"
#include "codec/wavelet/StreamHeader.h"

namespace tvx::wavelet {

enum DecoderRegion {
    kDecHeader = 0,
    kDecCoefficients = 1,
    kDecNodes = 2,
    kDecTransform = 3,
    kDecTables = 4
};

inline constexpr int64_t kHeaderRegionBytes = 356;

struct HeaderRecord {
    ParsedHeader header;
    BitStream stream;
    bool opened = false;
};
static_assert(sizeof(HeaderRecord) <= kHeaderRegionBytes,
              "the parsed header must fit its fixed region");

class DecoderProgress final : public CoefficientRows {
  public:
    const int16_t* row(int64_t r) override;

    HeaderRecord* record = nullptr;
    LayerGeometry geometry;
    int32_t passLimit = kFullQuality;
    int64_t linesOut = 0;
    int64_t stripsDecoded = 0;
    bool failed = false;
    int32_t failure = 0;
    int32_t lowestQuality = kFullQuality;
    CoefficientRing ring;
    CoderTables tables;
    InverseTransform transform;
    uint32_t* stripLengths = nullptr;
    WaveletRegion* regions = nullptr;

  private:
    void decodeNextStrip();
};

} // namespace tvx::wavelet
