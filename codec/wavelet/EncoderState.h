// What a writer keeps between Wavelet_Encode calls, in its first region.
#pragma once

#include "codec/wavelet/BitStream.h"
#include "codec/wavelet/CoefficientCoder.h"
#include "codec/wavelet/LayerGeometry.h"
#include "codec/wavelet/LiftingTransform.h"

namespace tvx::wavelet {

// Regions of a writer's WaveletState, in the order they are cut.
enum EncoderRegion {
    kEncControl = 0,
    kEncCoefficients = 1,
    kEncNodes = 2,
    kEncTransform = 3,
    kEncTables = 4
};

struct EncoderState {
    BitStream stream;
    LayerGeometry geometry;
    int32_t codingType = kWaveletCodingGrey;
    int32_t qualityFloor = 42;
    int64_t limit = kNoLimit;
    bool keepStripTable = false;
    int32_t regionCount = 0;
    int32_t regionShift = 0;
    int64_t linesIn = 0;
    int64_t rowsPushed = 0;
    int64_t stripsCoded = 0;
    int32_t lowestQuality = kFullQuality;
    int64_t headerLength = 0;
    bool finished = false;
    int64_t streamEnd = 0; // stream length once finished
    CoefficientRing ring;
    CoderTables tables;
    ForwardTransform transform;
    int16_t* lastRow = nullptr;
    uint32_t* stripLengths = nullptr;
    WaveletRegion* regions = nullptr;
};

} // namespace tvx::wavelet
