// Builds the page's thumbnail by box averaging every page line, with rules
// that depend on which layers the page has (the thumbnail mode).
#pragma once

#include "codec/core/Allocator.h"

#include <cstddef>
#include <cstdint>

namespace pvc {

struct ThumbParams {
    bool enabled = false;
    int pageWidth = 0;
    int pageHeight = 0;
    int maxWidth = 100;  // property 33
    int maxHeight = 100; // property 30
    bool colourInput = false;
    bool mask = false;
    bool background = false;
    bool foreground = false;
};

// Thumbnail mode 1-10 from the pixel kind and the layers of the page.
int thumbnailMode(bool colourInput, bool mask, bool background, bool foreground);
inline bool thumbnailIsColour(int mode) {
    return mode >= 2 && mode <= 5;
}

class ThumbBuilder {
  public:
    void setup(const ThumbParams& params);
    int latency() const { return params_.enabled ? factor_ - 1 : 0; }
    size_t memorySize() const;
    void layout(uint8_t* block);
    void line(int n, const uint8_t* analysis, const uint8_t* classes);

    bool enabled() const { return params_.enabled; }
    int factor() const { return factor_; }
    int mode() const { return mode_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int channels() const { return channels_; }
    const uint8_t* image() const { return image_; }

  private:
    void finishRow(int t);

    ThumbParams params_;
    int mode_ = 0;
    int factor_ = 1;
    int width_ = 0;
    int height_ = 0;
    int channels_ = 1;
    int rows_ = 0;
    uint8_t* image_ = nullptr;
    int64_t* sums_ = nullptr;
    int32_t* counts_ = nullptr;
};

} // namespace pvc
