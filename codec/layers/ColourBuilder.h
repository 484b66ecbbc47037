// Builds one reduced colour layer (foreground or background) from the
// converted page lines and their PixelClass lines: each layer pixel is the
// mean of the right class of pixels in its f x f block; blocks without such
// pixels are filled from their neighbours in two smoothing passes.
#pragma once

#include "codec/core/Allocator.h"

#include <cstddef>
#include <cstdint>

namespace pvc {

struct ColourBuilderParams {
    bool enabled = false;
    bool foreground = false;
    bool wholePage = false; // mode 203: the plain mean of every pixel
    int pageWidth = 0;
    int pageHeight = 0;
    int factor = 1;
    int channels = 1;
};

class ColourBuilder {
  public:
    void setup(const ColourBuilderParams& params);
    int latency() const;
    size_t memorySize() const;
    void layout(uint8_t* block);
    // Page line n (n >= page height: a flush line, lines null).
    void line(int n, const uint8_t* analysis, const uint8_t* classes);

    bool enabled() const { return params_.enabled; }
    int width() const { return width_; }
    int height() const { return height_; }
    int channels() const { return params_.channels; }
    const uint8_t* layer() const { return layer_; }

  private:
    bool selected(uint8_t cls) const;
    void finishBlockRow(int r);
    void smooth();

    ColourBuilderParams params_;
    int width_ = 0;
    int height_ = 0;
    int rowsInBlock_ = 0;
    uint8_t* layer_ = nullptr;
    uint8_t* means_ = nullptr;
    uint8_t* weights_ = nullptr;
    uint8_t* pass_ = nullptr;
    uint8_t* flags_ = nullptr;
    int64_t* sums_ = nullptr;
    int32_t* counts_ = nullptr;
    uint8_t* certain_ = nullptr;
};

} // namespace pvc
