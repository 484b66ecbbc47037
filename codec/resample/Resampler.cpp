/*
 * Scales an image by a ratio num/den, optionally turned by quarter turns, and delivers the lines
 * of an output rectangle on request. Setup checks the geometry and picks copying, enlarging or
 * area averaging; the caller then provides a block of the reported size, and layout must divide it
 * before a line is asked for. Each line function gets horizontally scaled lines from a small
 * tagged ring; on a miss the source line is fetched in turned coordinates and scaled into its
 * slot. Ascending requests reuse the ring best, but the tags keep any order correct.
 */
#include "codec/resample/Resampler.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Area averaging takes every ratio that does not reduce to a whole number, so 3/2 goes there as
// well as 1/2.
enum Mode : int32_t { kCopy = 1, kEnlarge = 2, kArea = 3 };

// Accumulated sums of area averaging stay within 32 bits: 255 x den^2.
constexpr int32_t kMaxDenominator = 4096;

// Rounds up to a multiple of 8, so 13 becomes 16. Regions carved one after another thus stay
// aligned for the 32-bit cache and tags if the block itself is.
int64_t alignUp(int64_t n) {
    return (n + 7) & ~int64_t{7};
}

bool turned(int32_t orientation) {
    return orientation == kOrientationQuarter || orientation == kOrientationThreeQuarter;
}

int32_t lineWidth(const Resampler* r) {
    return r->rect.right - r->rect.left;
}

int64_t sourceBytesPerPixel(int32_t kind) {
    return kind == kResampleBitonal || kind == kResampleGrey ? 1 : 3;
}

// Bytes a callback writes for one fetch: a run of the source line, or one
// pixel of it for the turned states.
int64_t rawBufferBytes(const Resampler* r) {
    // A raster in memory is read in place and needs no raw buffer.
    if (r->source != nullptr) {
        return 0;
    }
    const int64_t span = turned(r->orientation) ? 1 : r->fetchEnd - r->fetchFirst;
    if (r->pixelKind == kResampleBitonal) {
        // A run may start and end inside a byte: 10 pixels from column 7 touch 3 bytes, which is
        // 10 / 8 + 2.
        return span / 8 + 2;
    }
    return span * sourceBytesPerPixel(r->pixelKind);
}

// Source line `row`, columns [first, end), in the source's own layout: from
// the raster, or through the caller's line callback into the raw buffer.
const uint8_t* sourceRun(Resampler* r, int32_t row, int32_t first, int32_t end, int32_t& bitBase) {
    if (r->source != nullptr) {
        // The pointer is to the start of the whole row, so columns index it directly.
        bitBase = 0;
        return r->source + row * r->sourceStride;
    }
    r->lineSource(r->owner, r->rawBuffer, row, first, end);
    if (r->pixelKind == kResampleBitonal) {
        // For first = 13 the base is 8, and column 13 is then found at bit position 5 of the first
        // byte.
        bitBase = first & ~7; // the run starts at the byte holding `first`
    } else {
        bitBase = first;
    }
    return r->rawBuffer;
}

void expandPixel(const Resampler* r, const uint8_t* run, int32_t column, int32_t base,
                 uint8_t* to) {
    const int32_t at = column - base;
    if (r->pixelKind == kResampleBitonal) {
        // Bits run from the most significant down and a 1 is black: position 5 is reached by a
        // shift of 2.
        const bool black = ((run[at >> 3] >> (7 - (at & 7))) & 1) != 0;
        to[0] = black ? 0 : 255;
    } else if (r->pixelKind == kResampleGrey) {
        to[0] = run[at];
    } else {
        std::memcpy(to, run + 3 * at, 3);
    }
}

// Oriented line i, oriented columns [fetchFirst, fetchEnd), one byte per
// component (bitonal as 0 black / 255 white), into the fetch buffer.
void fetch(Resampler* r, int32_t i) {
    const int32_t first = r->fetchFirst;
    const int32_t end = r->fetchEnd;
    const int n = r->components;
    uint8_t* out = r->fetchBuffer;
    const int32_t w = r->sourceWidth;
    const int32_t h = r->sourceHeight;
    int32_t base = 0;
    switch (r->orientation) {
    case kOrientationStored: {
        const uint8_t* run = sourceRun(r, i, first, end, base);
        for (int32_t c = first; c < end;) {
            const int32_t at = c - base;
            // The shortcut needs a byte boundary in the source and eight columns still to fill;
            // otherwise it would skip pixels of a neighbouring byte or write past the run.
            if (r->pixelKind == kResampleBitonal && (at & 7) == 0 && c + 8 <= end &&
                run[at >> 3] == 0) {
                std::memset(out + (c - first), 255, 8); // eight white pixels at once
                c += 8;
                continue;
            }
            expandPixel(r, run, c, base, out + (c - first) * n);
            ++c;
        }
        break;
    }
    case kOrientationHalf: {
        // The column range is mirrored with the pixels: for w = 10, columns 2 to 4 come from
        // source columns 7 down to 5, so the run is [5, 8).
        const uint8_t* run = sourceRun(r, h - 1 - i, w - end, w - first, base);
        for (int32_t c = first; c < end; ++c) {
            expandPixel(r, run, w - 1 - c, base, out + (c - first) * n);
        }
        break;
    }
    case kOrientationQuarter:
    case kOrientationThreeQuarter: {
        // A quarter turn reads source column i from the bottom up; three quarters reads the
        // columns from the right, top down.
        const int32_t column = r->orientation == kOrientationQuarter ? i : w - 1 - i;
        for (int32_t c = first; c < end; ++c) {
            const int32_t row = r->orientation == kOrientationQuarter ? h - 1 - c : c;
            // Each pixel of a turned line lies on another source row, so a callback source is
            // called once per pixel here.
            const uint8_t* run = sourceRun(r, row, column, column + 1, base);
            expandPixel(r, run, column, base, out + (c - first) * n);
        }
        break;
    }
    default:
        break;
    }
}

// The offset of 255 maps differences from -255 to 255 onto indices 0 to 510. The table exists only
// when enlarging.
int32_t stepOf(const Resampler* r, int32_t difference) {
    return r->stepTable[difference + 255];
}

// Horizontal pass of oriented line i into a cache line (one value per
// output column and component).
void horizontal(Resampler* r, int32_t i, uint32_t* into) {
    fetch(r, i);
    const int n = r->components;
    const uint8_t* v = r->fetchBuffer;
    const int32_t first = r->fetchFirst;
    const int32_t width = lineWidth(r);
    if (r->mode == kCopy) {
        for (int64_t x = 0; x < int64_t{width} * n; ++x) {
            into[x] = v[(r->rect.left - first) * n + x];
        }
        return;
    }
    if (r->mode == kEnlarge) {
        const int32_t z = r->num;
        const int32_t half = z / 2;
        const int32_t sourceWidth = r->orientedWidth;
        auto at = [&](int32_t k, int c) { return int32_t{v[(k - first) * n + c]}; };
        for (int32_t x = 0; x < width; ++x) {
            const int32_t X = r->rect.left + x;
            for (int c = 0; c < n; ++c) {
                int32_t value = 0;
                // Output left of the first source pixel's centre has no left neighbour and takes
                // pixel 0 as it is.
                if (X < half) {
                    value = at(0, c);
                } else {
                    // With z = 4 and source values 10 and 30 followed by more pixels, outputs 2 to
                    // 5 are 10, 15, 20 and 25: k is 0 and the remainder counts the steps of 5.
                    const int32_t k = (X - half) / z;
                    if (k < sourceWidth - 1) {
                        value = at(k, c) + ((X - half) % z) * stepOf(r, at(k + 1, c) - at(k, c));
                    } else if (sourceWidth >= 2) {
                        // The tail repeats the last value the groups wrote,
                        // never the last source pixel itself.
                        const int32_t last = sourceWidth - 2;
                        // If the last two pixels are 10 and 30 and z is 4, the tail is 10 + 3 * 5
                        // = 25. This reads the last pair, which the fetch range from setup has to
                        // include.
                        value = at(last, c) + (z - 1) * stepOf(r, at(last + 1, c) - at(last, c));
                    } else {
                        value = at(0, c);
                    }
                }
                into[x * n + c] = static_cast<uint8_t>(value);
            }
        }
        return;
    }
    const int64_t num = r->num;
    const int64_t den = r->den;
    for (int32_t x = 0; x < width; ++x) {
        // Positions are in units where a source pixel is num wide and an output pixel den wide.
        // For 2/3, output 0 spans [0, 3) and takes 2 parts of source pixel 0 and 1 part of pixel
        // 1.
        const int64_t uStart = (r->rect.left + x) * den;
        const int64_t uEnd = uStart + den;
        for (int c = 0; c < n; ++c) {
            uint32_t sum = 0;
            for (int64_t k = uStart / num; k * num < uEnd; ++k) {
                const int64_t overlap = std::min(uEnd, (k + 1) * num) - std::max(uStart, k * num);
                sum += static_cast<uint32_t>(overlap) * v[(k - first) * n + c];
            }
            // The sum stays undivided, den times the mean, so that rounding happens once, after
            // the vertical pass.
            into[x * n + c] = sum;
        }
    }
}

// Lines closer together than the ring's length have different slots. A returned pointer holds its
// line only until another line with the same slot is asked for.
const uint32_t* cachedLine(Resampler* r, int32_t i) {
    const int32_t slot = i % r->cacheLines;
    uint32_t* line = r->cache + int64_t{slot} * lineWidth(r) * r->components;
    if (r->cacheTag[slot] != i) {
        horizontal(r, i, line);
        r->cacheTag[slot] = i;
    }
    return line;
}

uint8_t* lineCopy(Resampler* r, int32_t j) {
    const uint32_t* line = cachedLine(r, r->rect.top + j);
    const int64_t count = int64_t{lineWidth(r)} * r->components;
    for (int64_t x = 0; x < count; ++x) {
        r->outputLine[x] = static_cast<uint8_t>(line[x]);
    }
    return r->outputLine;
}

uint8_t* lineEnlarge(Resampler* r, int32_t j) {
    const int32_t y = r->rect.top + j;
    const int32_t row = y / r->num;
    const int32_t i = y % r->num;
    const int64_t count = int64_t{lineWidth(r)} * r->components;
    const uint32_t* upper = cachedLine(r, row);
    // Lines that fall on a source row need no blending, and below the last row there is nothing to
    // blend with, so that row is repeated.
    if (i == 0 || row + 1 >= r->orientedHeight) {
        for (int64_t x = 0; x < count; ++x) {
            r->outputLine[x] = static_cast<uint8_t>(upper[x]);
        }
        return r->outputLine;
    }
    // Two ring slots: rows `row` and `row + 1` never share one.
    const uint32_t* lower = cachedLine(r, row + 1);
    for (int64_t x = 0; x < count; ++x) {
        const int32_t a = static_cast<int32_t>(upper[x]);
        const int32_t b = static_cast<int32_t>(lower[x]);
        // Steps truncate towards zero, so the result stays between the two rows: 10 and 30 with i
        // = 2 and num = 4 give 20.
        r->outputLine[x] = static_cast<uint8_t>(a + i * stepOf(r, b - a));
    }
    return r->outputLine;
}

uint8_t* lineArea(Resampler* r, int32_t j) {
    const int64_t num = r->num;
    const int64_t den = r->den;
    const int64_t uStart = (r->rect.top + j) * den;
    const int64_t uEnd = uStart + den;
    const int64_t count = int64_t{lineWidth(r)} * r->components;
    // The window's end is exclusive, hence uEnd - 1 for the last source row it touches.
    const int64_t last = std::min<int64_t>((uEnd - 1) / num, r->orientedHeight - 1);
    // Sums into the output line's own accumulators (the cache's spare slot
    // would be overwritten while the window is read).
    uint32_t* acc = r->cache + int64_t{r->cacheLines} * count;
    std::fill(acc, acc + count, 0u);
    for (int64_t k = uStart / num; k <= last; ++k) {
        const uint32_t weight =
            static_cast<uint32_t>(std::min(uEnd, (k + 1) * num) - std::max(uStart, k * num));
        const uint32_t* line = cachedLine(r, static_cast<int32_t>(k));
        for (int64_t x = 0; x < count; ++x) {
            // Both passes together weigh den squared, so at the limit of 4096 the largest sum is
            // 4278190080, which just fits in 32 bits.
            acc[x] += weight * line[x];
        }
    }
    // The table gives the same truncated quotient as the division: for den = 3 a sum of 1000 gives
    // 111 either way.
    if (r->areaTable != nullptr) {
        for (int64_t x = 0; x < count; ++x) {
            r->outputLine[x] = r->areaTable[acc[x]];
        }
    } else {
        const uint64_t square = static_cast<uint64_t>(den * den);
        for (int64_t x = 0; x < count; ++x) {
            r->outputLine[x] = static_cast<uint8_t>(acc[x] / square);
        }
    }
    return r->outputLine;
}

} // namespace

// All work is done on a local copy, so a refused setup leaves the caller's object untouched. A
// successful one replaces it whole, buffer pointers included, so layout must follow again.
int Resampler_Setup(Resampler* r, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                    int32_t orientation, int32_t pixelKind, int32_t num, int32_t den,
                    const ResampleRect* rect, void* owner, ResamplerLineFn lineSource) {
    if (r == nullptr || rect == nullptr || sourceWidth < 1 || sourceHeight < 1 || num < 1 ||
        den < 1 || orientation < kOrientationStored || orientation > kOrientationThreeQuarter ||
        (source == nullptr && lineSource == nullptr)) {
        return -3;
    }
    // The mode tests below rely on lowest terms: 4/2 must become 2/1 to count as enlarging, and
    // the denominator limit applies to the reduced value.
    const int32_t divisor = std::gcd(num, den);
    Resampler s;
    s.source = source;
    s.sourceWidth = sourceWidth;
    s.sourceHeight = sourceHeight;
    s.orientation = orientation;
    s.pixelKind = pixelKind;
    s.num = num / divisor;
    s.den = den / divisor;
    s.rect = *rect;
    s.owner = owner;
    s.lineSource = lineSource;
    if (s.den > kMaxDenominator) {
        return -3;
    }
    // Raster rows carry no padding beyond the last byte: 13 bitonal pixels take 2 bytes.
    s.sourceStride = pixelKind == kResampleBitonal
                         ? (int64_t{sourceWidth} + 7) / 8
                         : int64_t{sourceWidth} * sourceBytesPerPixel(pixelKind);
    s.components = pixelKind == kResampleBitonal || pixelKind == kResampleGrey ? 1 : 3;
    s.orientedWidth = turned(orientation) ? sourceHeight : sourceWidth;
    s.orientedHeight = turned(orientation) ? sourceWidth : sourceHeight;
    s.lastSourceLine = s.orientedHeight - 1;
    // Rounding down drops a partial last pixel, so 10 columns at 2/3 give 6. No averaging window
    // can then reach past the source.
    const int64_t outW = int64_t{s.orientedWidth} * s.num / s.den;
    const int64_t outH = int64_t{s.orientedHeight} * s.num / s.den;
    if (outW > INT32_MAX || outH > INT32_MAX) {
        return -3;
    }
    s.outputWidth = static_cast<int32_t>(outW);
    s.outputHeight = static_cast<int32_t>(outH);
    // An empty rectangle is accepted; one that reaches outside the output is not.
    if (s.rect.left < 0 || s.rect.left > s.rect.right || s.rect.right > s.outputWidth ||
        s.rect.top < 0 || s.rect.top > s.rect.bottom || s.rect.bottom > s.outputHeight) {
        return -3;
    }
    const int64_t left = s.rect.left;
    const int64_t right = s.rect.right;
    if (s.num == s.den) {
        s.mode = kCopy;
        s.line = lineCopy;
        s.fetchFirst = static_cast<int32_t>(left);
        s.fetchEnd = static_cast<int32_t>(right);
        s.cacheLines = 1;
    } else if (s.den == 1) {
        s.mode = kEnlarge;
        s.line = lineEnlarge;
        const int64_t z = s.num;
        const int64_t half = z / 2;
        const int64_t kFirst = left < half ? 0 : (left - half) / z;
        const int64_t kLast = right - 1 < half ? 0 : (right - 1 - half) / z;
        // The tail interpolates between the last two source pixels, so the range may start no
        // later than the first of them: for width 5, z = 4 and left = 18, kFirst is 4 and becomes
        // 3. The outer maximum serves a source one pixel wide.
        s.fetchFirst = static_cast<int32_t>(
            std::max<int64_t>(0, std::min<int64_t>(kFirst, s.orientedWidth - 2)));
        // Of the added 2, one makes the end exclusive and one brings in the right neighbour.
        s.fetchEnd = static_cast<int32_t>(std::min<int64_t>(s.orientedWidth, kLast + 2));
        s.cacheLines = 2;
    } else {
        s.mode = kArea;
        s.line = lineArea;
        // The start rounds down and the end up, to cover partly used pixels: at 2/3, output
        // columns 1 and 2 need source columns 1 to 4.
        s.fetchFirst = static_cast<int32_t>(left * s.den / s.num);
        s.fetchEnd = static_cast<int32_t>(
            std::min<int64_t>(s.orientedWidth, (right * s.den + s.num - 1) / s.num));
        // A window can touch one line more than den/num rounded up, because it may start inside a
        // line. At 2/3 that is 3 lines, and the ring has 4, so no line of a window evicts another.
        s.cacheLines = static_cast<int32_t>((s.den + s.num - 1) / s.num + 2);
    }
    if (s.fetchEnd < s.fetchFirst) {
        s.fetchEnd = s.fetchFirst;
    }
    *r = s;
    return 0;
}

// Needs a completed setup. The sizes must match the takes in layout term for term, or the regions
// would run past the block.
int64_t Resampler_MemorySize(const Resampler* r) {
    const int64_t values = int64_t{lineWidth(r)} * r->components;
    int64_t total = alignUp(int64_t{r->fetchEnd - r->fetchFirst} * r->components + 8);
    total += alignUp(rawBufferBytes(r));
    // The extra line beyond the ring holds the accumulators of area averaging.
    total += alignUp((int64_t{r->cacheLines} + 1) * values * 4);
    total += alignUp(int64_t{r->cacheLines} * 4);
    total += alignUp(values + 1);
    // The table is kept to small denominators, where it takes at most 256 * 16 = 4096 bytes.
    if (r->mode == kArea && r->den <= 4) {
        total += alignUp(256 * int64_t{r->den} * r->den);
    }
    if (r->mode == kEnlarge) {
        total += alignUp(511 * 2);
    }
    return total;
}

void Resampler_Layout(Resampler* r, void* block) {
    auto* at = static_cast<uint8_t*>(block);
    auto take = [&](int64_t bytes) {
        uint8_t* p = at;
        at += alignUp(bytes);
        return p;
    };
    const int64_t values = int64_t{lineWidth(r)} * r->components;
    r->fetchBuffer = take(int64_t{r->fetchEnd - r->fetchFirst} * r->components + 8);
    r->rawBuffer = take(rawBufferBytes(r));
    r->cache = reinterpret_cast<uint32_t*>(take((int64_t{r->cacheLines} + 1) * values * 4));
    r->cacheTag = reinterpret_cast<int32_t*>(take(int64_t{r->cacheLines} * 4));
    // Line numbers start at 0, so -1 marks a slot as empty and forces a first fill.
    std::fill(r->cacheTag, r->cacheTag + r->cacheLines, -1);
    r->outputLine = take(values + 1);
    r->areaTable = nullptr;
    r->stepTable = nullptr;
    if (r->mode == kArea && r->den <= 4) {
        const int64_t square = int64_t{r->den} * r->den;
        r->areaTable = take(256 * square);
        for (int64_t i = 0; i < 256 * square; ++i) {
            r->areaTable[i] = static_cast<uint8_t>(i / square);
        }
    }
    if (r->mode == kEnlarge) {
        r->stepTable = reinterpret_cast<int16_t*>(take(511 * 2));
        for (int32_t i = -255; i <= 255; ++i) {
            // Integer division truncates towards zero, so rising and falling edges get mirrored
            // steps: for num = 4, 10 gives 2 and -10 gives -2.
            r->stepTable[i + 255] = static_cast<int16_t>(i / r->num);
        }
    }
    r->nextLine = 0;
}

// Takes j relative to the top of the rectangle and returns null outside it. The result is the
// shared output line, which the next call overwrites, so callers must use or copy it first.
uint8_t* Resampler_Line(Resampler* r, int32_t j) {
    if (r == nullptr || r->line == nullptr || r->outputLine == nullptr || j < 0 ||
        j >= r->rect.bottom - r->rect.top) {
        return nullptr;
    }
    r->nextLine = j + 1;
    return r->line(r, j);
}
