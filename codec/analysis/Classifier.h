// The pixel classification: pixels of equal SegmentClass are grouped into
// connected components inside a window of lines, and each component is
// decided to be text (mask) or not. One PixelClass byte per pixel results.
#pragma once

#include "codec/analysis/Segmenter.h"

#include <cstddef>
#include <cstdint>

namespace pvc {

// PixelClass bits.
inline constexpr uint8_t kClassMask = 0x80;
inline constexpr uint8_t kClassEdge = 0x40;
inline constexpr uint8_t kClassExamined = 0x20;
inline constexpr uint8_t kClassSmall = 0x10;
inline constexpr uint8_t kClassListed = 0x04;
inline constexpr uint8_t kClassFresh = 1;
inline constexpr uint8_t kClassFence = 2;
// Without classification.
inline constexpr uint8_t kClassPlainMask = 128;
inline constexpr uint8_t kClassPlainOther = 32;

struct ClassifyParams {
    int width = 0;
    int height = 0;
    int resolution = 150;
    int mode = 201;     // property 26
    bool layers = true; // a foreground or background layer is compressed
    EdgeLimits limits;
};

class Classifier {
  public:
    void setup(const ClassifyParams& params);
    int latency() const { return window_; }
    size_t memorySize() const;
    void layout(uint8_t* block);

    // Gives segmentation line n (n >= height for the flush steps, with null
    // lines) and, when one is due, writes the class line of page line n - d
    // into `out` and returns true.
    bool line(int n, const uint8_t* segLine, const uint8_t* analysis, int bytesPerPixel,
              uint8_t* out);

  private:
    enum class Kind { None, Plain, Light, Full };

    bool inWindow(int y) const {
        return y >= lowest_ && y <= highest_ && y >= 0 && y < params_.height;
    }
    uint8_t* work(int y) { return work_ + static_cast<size_t>(y % ring_) * params_.width; }
    uint8_t* seg(int y) { return seg_ + static_cast<size_t>(y % ring_) * params_.width; }
    uint8_t* grey(int y) { return grey_ + static_cast<size_t>(y % ring_) * params_.width; }
    void process(int g);
    void trace(int g, int x);
    void markNeighbours(int y, int x, uint8_t cls);
    int gradient(int y, int x);

    ClassifyParams params_;
    Kind kind_ = Kind::None;
    int window_ = 0;
    int ring_ = 0;
    int connectivity_ = 8;
    int speck_ = 1;
    int capacity_ = 0;
    int small_ = 0;
    int lowest_ = 0;
    int highest_ = -1;
    uint8_t* work_ = nullptr;
    uint8_t* seg_ = nullptr;
    uint8_t* grey_ = nullptr;
    uint8_t* summary_ = nullptr;
    int32_t* list_ = nullptr;
};

} // namespace pvc
