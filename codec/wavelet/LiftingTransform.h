// The reversible integer 5/3 lifting transform, run line by line: the
// forward side takes the padded layer's rows one after the other and writes
// each coefficient into the coefficient ring as soon as it is final; the
// inverse side pulls coefficient rows as it needs them and gives back the
// padded layer's rows in order. Both keep per level only the few rows the
// vertical steps still need, so a layer of any height is transformed in the
// memory of two strips, and the coefficients equal those of transforming the
// whole padded layer at once (rows before columns, level after level).
#pragma once

#include "codec/wavelet/LayerGeometry.h"
#include "codec/wavelet/WaveletTypes.h"

#include <cstdint>

namespace tvx::wavelet {

// One level on a sequence of n values (n even, at least 4) `stride` apart.
void forwardLift(int16_t* x, int64_t n, int64_t stride);
void inverseLift(int16_t* x, int64_t n, int64_t stride);

// The strips of coefficients held at one time: physical row r of the padded
// layer lives in slot (r / stripHeight) % slots.
struct CoefficientRing {
    int16_t* base = nullptr;
    int64_t stripHeight = 0;
    int64_t rowValues = 0;
    int32_t slots = 1;

    int16_t* slot(int64_t strip) const { return base + (strip % slots) * stripHeight * rowValues; }
    int16_t* row(int64_t r) const { return slot(r / stripHeight) + (r % stripHeight) * rowValues; }
};

class ForwardTransform {
  public:
    static int64_t memorySize(const LayerGeometry& g);
    // Places the rows in `block` (memorySize bytes) and starts a layer.
    void layout(uint8_t* block, const LayerGeometry& g, const CoefficientRing& ring);
    // Where the next row of the padded layer goes (paddedWidth x components).
    int16_t* inputRow() { return levels_[0].incoming; }
    void pushRow() { push(0); }
    // After the last padded row: the bottom border of every level.
    void finish();

  private:
    struct Level {
        int16_t* incoming = nullptr;
        int16_t* even = nullptr;
        int16_t* odd = nullptr;
        int16_t* previousDetail = nullptr;
        int64_t values = 0; // per component
        int64_t rowsIn = 0;
        int64_t pairs = 0;
    };
    void push(int level);
    void processPair(int level, const int16_t* next);
    void emit(int level, int64_t pair);

    Level levels_[kMaxLevels];
    int32_t count_ = 0;
    int32_t components_ = 1;
    CoefficientRing ring_;
};

// Where the inverse side gets coefficient rows (two's complement values).
class CoefficientRows {
  public:
    virtual const int16_t* row(int64_t r) = 0;

  protected:
    ~CoefficientRows() = default;
};

class InverseTransform {
  public:
    static int64_t memorySize(const LayerGeometry& g);
    void layout(uint8_t* block, const LayerGeometry& g, CoefficientRows* source);
    // The next row of the padded layer (paddedWidth x components values).
    const int16_t* nextRow() { return pull(0); }

  private:
    struct Level {
        int16_t* low = nullptr;
        int16_t* detail = nullptr;
        int16_t* nextDetail = nullptr;
        int16_t* even = nullptr;
        int16_t* nextEven = nullptr;
        int16_t* out = nullptr;
        int64_t values = 0;
        int64_t produced = 0;
        int64_t pairs = 0;
    };
    const int16_t* pull(int level);
    void loadPair(int level, int64_t pair, int16_t* low, int16_t* detail);

    Level levels_[kMaxLevels];
    int32_t count_ = 0;
    int32_t components_ = 1;
    CoefficientRows* source_ = nullptr;
};

} // namespace tvx::wavelet
