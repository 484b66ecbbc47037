// Helpers of the wavelet tests: coding a layer held in a vector into a
// vector, and decoding it back, with the working memory from vectors.
#pragma once

#include "codec/wavelet/Wavelet.h"

#include <cstdint>
#include <random>
#include <vector>

namespace tvx::wavelet::test {

struct Layer {
    int32_t width = 0;
    int32_t height = 0;
    int32_t sampleType = kWaveletGrey;
    std::vector<uint8_t> pixels;

    int bytesPerPixel() const { return sampleType == kWaveletGrey ? 1 : 3; }
    int64_t stride() const { return int64_t{width} * bytesPerPixel(); }
    WaveletImage image();
};

Layer randomLayer(int width, int height, int sampleType, uint32_t seed);
// A smooth picture with an edge, closer to a real colour layer than noise.
Layer smoothLayer(int width, int height, int sampleType, uint32_t seed);
Layer constantLayer(int width, int height, int sampleType, uint8_t value);

struct EncodeSettings {
    int levels = 7;
    bool stripMode = false;
    int qualityFloor = 60;
    int64_t budget = 0;
    int64_t bufferSize = 0; // 0: one buffer for the whole stream, no flush
    int linesPerCall = 0;   // 0: all lines at once
    bool seekable = false;  // with bufferSize: a seek callback as well
    std::vector<uint8_t> privateData;
    int32_t resolutionX = 0;
    int32_t resolutionY = 0;
    std::vector<WaveletRegion> regions;
    int regionShift = 0;
};

struct Encoded {
    Code code = kOk;
    std::vector<uint8_t> stream;
    int32_t quality = 0;
    int64_t bytesWritten = 0;
};
Encoded encode(const Layer& layer, const EncodeSettings& settings);

struct Decoded {
    Code code = kOk;
    Layer layer;
    WaveletStreamInfo info;
    int32_t quality = 0;
    int32_t stripFailure = 0;
};
// Decodes for `sampleType` output, all lines at once or `linesPerCall` at a time.
Decoded decode(const std::vector<uint8_t>& stream, int sampleType, int linesPerCall = 0,
               std::vector<uint8_t>* privateData = nullptr);

double psnr(const Layer& a, const Layer& b);

// The words of the coded strips (after the header), and how many of them
// end a strip (escaped words not counted).
int countEndWords(const std::vector<uint8_t>& stream, int64_t dataOffset);

} // namespace tvx::wavelet::test
