#pragma once
// libtiff's own Group 4 codec, driven in memory: the second opinion the
// coder's tests and benchmark hold our coder against.

#include "imaging/core/g4/tests/support/SamplePages.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tvx::g4::libtiff {

// A little-endian TIFF of one page, one strip, Compression 4,
// PhotometricInterpretation 0 (0 = white), coded by libtiff.
std::vector<std::uint8_t> writeTiff(const sample::Bitmap& page);
// The same page with `code` stored as its strip without recoding.
std::vector<std::uint8_t> wrapStrip(std::span<const std::uint8_t> code, int width, int height);

// The raw Group 4 strip of a TIFF made by writeTiff or wrapStrip.
std::vector<std::uint8_t> rawStrip(std::span<const std::uint8_t> tiff);
// Decodes the first page of a bitonal TIFF with libtiff, row by row (any
// compression and strip layout); nothing when libtiff refuses.
std::optional<sample::Bitmap> readTiff(std::span<const std::uint8_t> tiff);

// libtiff's Group 4 coding of a page: its raw strip.
std::vector<std::uint8_t> encode(const sample::Bitmap& page);
// libtiff's decoding of our strip.
std::optional<sample::Bitmap> decode(std::span<const std::uint8_t> code, int width, int height);

// A TIFF in memory that libtiff reads repeatedly, for the benchmark: the
// open handle decodes its strip into `out` ((width + 7) / 8 * height bytes).
class MemoryTiffReader {
  public:
    explicit MemoryTiffReader(std::vector<std::uint8_t> tiff);
    ~MemoryTiffReader();
    MemoryTiffReader(const MemoryTiffReader&) = delete;
    MemoryTiffReader& operator=(const MemoryTiffReader&) = delete;
    bool decodeStrip(std::uint8_t* out, std::size_t size);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tvx::g4::libtiff
