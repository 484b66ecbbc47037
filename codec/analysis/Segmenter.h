// The segmentation: per pixel, dark or light against its surroundings, and
// whether it lies in a region of contrast. Fixed threshold or adaptive: the
// adaptive form estimates a threshold surface at half resolution from local
// extremes, smooths and fills it, enlarges it twice and compares each pixel.
#pragma once

#include "codec/core/Allocator.h"
#include "codec/resample/Resampler.h"

#include <cstddef>
#include <cstdint>

namespace pvc {

inline constexpr uint8_t kSegDark = 0;
inline constexpr uint8_t kSegDarkContrast = 1;
inline constexpr uint8_t kSegLight = 252;
inline constexpr uint8_t kSegLightContrast = 253;
inline constexpr uint8_t kSegNone = 32;

struct SegmentParams {
    int width = 0;
    int height = 0;
    bool adaptive = false;
    bool none = false;    // mode 203: no segmentation at all
    int threshold = 128;  // property 29
    int sensitivity = 50; // b = 100 - property 28
};

// The limits handed on to the classification.
struct EdgeLimits {
    int edgeMin = 100;
    int strongEdge = 160;
    int meanEdgeMin = 130;
    int varianceLimit = 250;
};

EdgeLimits edgeLimitsFor(int sensitivity);

class Segmenter {
  public:
    static constexpr int kAdaptiveLatency = 15;

    void setup(const SegmentParams& params);
    int latency() const { return params_.adaptive && !params_.none ? kAdaptiveLatency : 0; }
    size_t memorySize() const;
    void layout(uint8_t* block);

    // Input line i (analysis pixels of `bytesPerPixel`, grey first).
    void pushLine(int i, const uint8_t* line, int bytesPerPixel);
    // The SegmentClass line of page line n, whose analysis line is given.
    void classLine(int n, const uint8_t* line, int bytesPerPixel, uint8_t* out);

  private:
    static constexpr int kRing = 16;
    uint8_t* row(uint8_t* ring, int r) const { return ring + static_cast<size_t>(r % kRing) * w2_; }
    void computeMeans(int r, const uint8_t* a, const uint8_t* b, int bytesPerPixel);
    void ensureContrast(int r);
    void ensureSmooth(int r);
    void ensureFill(int r);
    void ensureFinal(int r);
    static void fetchSurfaceLine(void* owner, uint8_t* destination, int32_t line, int32_t first,
                                 int32_t end);

    SegmentParams params_;
    int contrastThreshold_ = 50;
    int w2_ = 0;
    int h2_ = 0;
    int meansDone_ = 0;
    int contrastDone_ = 0;
    int smoothDone_ = 0;
    int fillDone_ = 0;
    int finalDone_ = 0;
    uint8_t* previousGrey_ = nullptr; // the even line waiting for its partner
    uint8_t* means_ = nullptr;
    uint8_t* contrast_ = nullptr;
    uint8_t* smooth_ = nullptr;
    uint8_t* fill_ = nullptr; // filled, then final in place
    int32_t* colSum_ = nullptr;
    int32_t* colCount_ = nullptr;
    int16_t* upper_ = nullptr;
    int16_t* lower_ = nullptr;
    // Brings the final surface from half to full resolution.
    Resampler enlarge_;
    bool enlargeReady_ = false;
};

} // namespace pvc
