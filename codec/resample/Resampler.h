// Layer resampler: delivers, line by line, a rectangle of a source raster
// scaled by num/den and turned by a multiple of a quarter turn. Composition
// runs one per layer so that mask, foreground and background meet at one
// output geometry; the adaptive segmentation uses one to bring its threshold
// surface back to full resolution.
//
//   Resampler r;
//   Resampler_Setup(&r, pixels, w, h, orientation, kind, num, den, &rect, owner);
//   block = alloc(Resampler_MemorySize(&r));
//   Resampler_Layout(&r, block);
//   for (j = 0; j < rect.bottom - rect.top; ++j) line = Resampler_Line(&r, j);
//
// Output lines hold rect.right - rect.left pixels: one byte each for the grey
// and bitonal kinds (bitonal sources come out as grey, 0 black and 255
// white), three bytes each otherwise. The resampler allocates nothing.
#pragma once

#include <cstdint>

// Pixel kinds of a source raster.
inline constexpr int32_t kResampleBitonal = 100; // 1 bit, MSB first, set bit black
inline constexpr int32_t kResampleGrey = 101;    // 1 byte
// any other kind: three bytes per pixel

// OrientationState of the output.
inline constexpr int32_t kOrientationStored = -1;
inline constexpr int32_t kOrientationQuarter = 0; // one quarter turn forward
inline constexpr int32_t kOrientationHalf = 1;
inline constexpr int32_t kOrientationThreeQuarter = 2;

struct ResampleRect {
    int32_t top = 0;
    int32_t left = 0;
    int32_t right = 0;  // columns left .. right - 1
    int32_t bottom = 0; // lines top .. bottom - 1
};

// Source line callback for a source that is not in memory: copies columns
// [firstColumn, endColumn) of source line `sourceLine` to `destination`, in
// the source's own pixel layout (bitonal: the packed bytes from the one that
// holds firstColumn on).
using ResamplerLineFn = void (*)(void* owner, uint8_t* destination, int32_t sourceLine,
                                 int32_t firstColumn, int32_t endColumn);

struct Resampler;
using ResamplerLineFunction = uint8_t* (*)(Resampler* r, int32_t j);

struct Resampler {
    // As set up.
    const uint8_t* source = nullptr;
    int64_t sourceStride = 0; // tight rows: (w + 7) / 8, w or 3 w bytes
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    int32_t orientation = kOrientationStored;
    int32_t pixelKind = kResampleGrey;
    int32_t num = 1; // reduced by their greatest common divisor
    int32_t den = 1;
    ResampleRect rect;
    void* owner = nullptr;
    ResamplerLineFn lineSource = nullptr;

    // Derived at set-up.
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    int32_t lastSourceLine = 0; // last source line along the output's lines
    int32_t mode = 0;           // internal: copy, enlarge or area average
    int32_t components = 1;     // bytes per output pixel
    int32_t orientedWidth = 0;  // the source seen along the output direction
    int32_t orientedHeight = 0;
    int32_t fetchFirst = 0; // oriented columns fetched: [fetchFirst, fetchEnd)
    int32_t fetchEnd = 0;
    int32_t cacheLines = 0;               // ring of horizontally scaled lines
    int32_t nextLine = 0;                 // the line after the one asked for last
    ResamplerLineFunction line = nullptr; // installed by Resampler_Setup

    // Working memory, placed by Resampler_Layout.
    uint8_t* fetchBuffer = nullptr;
    uint8_t* rawBuffer = nullptr; // callback sources: one source line part
    uint32_t* cache = nullptr;
    int32_t* cacheTag = nullptr;
    uint8_t* outputLine = nullptr;
    uint8_t* areaTable = nullptr; // i / den^2 for den <= 4
    int16_t* stepTable = nullptr; // i / num for i = -255 .. 255
};

// 0, or -3 for a size, zoom, orientation or rectangle the resampler cannot
// serve (the rectangle must lie inside the scaled output).
int Resampler_Setup(Resampler* r, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                    int32_t orientation, int32_t pixelKind, int32_t num, int32_t den,
                    const ResampleRect* rect, void* owner, ResamplerLineFn lineSource = nullptr);
int64_t Resampler_MemorySize(const Resampler* r);
void Resampler_Layout(Resampler* r, void* block);
// Output line rect.top + j; null for a line outside the rectangle. Lines
// asked for in increasing order reuse the source lines already scaled.
uint8_t* Resampler_Line(Resampler* r, int32_t j);
