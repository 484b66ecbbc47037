#pragma once
// The pictures of the thumbnail list's cells: an archive document number
// turned into its 120 x 167 cell, read from the private thumbnail pages of
// its page file (the two bit planes KV_FP1 and KV_FP0, the colour
// thumbnail KV_FPS, the reduced picture of a layered page) or from the
// archive's ZAVODUV.DAT cache, and the fixed cell pictures (empty cell,
// error stripes, current-item frame, "COLD", "EDOC").
//
// Everything read from a file is bounded: a size or offset that points
// outside what was read answers -503, never a read past the buffer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tvx::kvscan::thumbs {

inline constexpr int kCellWidth = 120;
inline constexpr int kCellHeight = 167;
inline constexpr int kAreaWidth = 112; // the thumbnail area at (4, 4) of the cell
inline constexpr int kAreaHeight = 159;
// One cell's work buffer: a bilevel thumbnail source (u32 file offset B of
// its first directory, then the page-file bytes from B on) or a finished
// colour cell (bitmap header and bottom-up 24-bit rows).
inline constexpr std::size_t kCellBufferBytes = 61000;
// What the cell cache keeps of a bilevel source: both planes and their
// directories always lie inside it.
inline constexpr std::size_t kBilevelSourceBytes = 5000;
inline constexpr std::size_t kColourCellBytes = 40 + kCellHeight * kCellWidth * 3;
inline constexpr uint32_t kMaxItemValue = 99999999;

// Values of the grey cell.
enum GreyValue : uint8_t { White = 0, LightGrey = 1, DarkGrey = 2, Black = 3, Red = 15 };

// A cell picture, rows top first: one byte a pixel (GreyValue) for a grey
// cell, three (blue, green, red) for a colour cell.
struct Cell {
    bool colour = false;
    std::vector<uint8_t> pixels;

    explicit Cell(bool isColour = false)
        : colour(isColour),
          pixels(static_cast<std::size_t>(kCellWidth * kCellHeight * (isColour ? 3 : 1))) {}
    uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * rowBytes(); }
    const uint8_t* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * rowBytes();
    }
    std::size_t rowBytes() const { return static_cast<std::size_t>(kCellWidth * (colour ? 3 : 1)); }
};

using CellBuffer = std::vector<uint8_t>; // kCellBufferBytes

// The page file of an item: Path + "d1d2\d3d4\d5d6\d1..d8.TIF".
std::string pageFileName(const std::string& path, uint32_t item);
// The item's ZAVODUV.DAT: in the folder of its page file, else in the
// block folder (n - 1) / 500 of its second-level folder.
std::string zavoDuvName(const std::string& path, uint32_t item);
std::string zavoDuvFallbackName(const std::string& path, uint32_t item);

// Reads the item's thumbnail from its page file. 1 with a bilevel source
// in `buffer` (colour false); for a colour or layered page the colour cell
// renderer's result with the finished colour cell in `buffer` (colour
// true). `revision` tells whether revisions follow the thumbnail pages.
// -100, -103, -105, -503, or the loader's code.
int16_t readPageThumbnail(const std::string& path, uint32_t item, CellBuffer& buffer, bool& colour,
                          bool& revision);

// Reads the item's thumbnail from ZAVODUV.DAT and lays it into `buffer` as
// a KV_FP1 plane alone. 1, -100, -103, -105, -501 (magic, version), -503
// (no entry, bad kind, a length or offset outside the file), -504 (check
// byte).
int16_t readZavoDuv(const std::string& path, uint32_t item, CellBuffer& buffer);

// Paints a bilevel source (`bytes` of it) into a grey cell. 1; 2 with the
// revision mark; 5 a COLD page; 6 an embedded-document file; -503.
int16_t paintBilevelCell(const uint8_t* source, std::size_t bytes, Cell& cell);

// A finished colour cell (kColourCellBytes of `buffer`) into a colour cell.
int16_t colourCellFromBuffer(const uint8_t* buffer, std::size_t bytes, Cell& cell);

// Loads page 2 (the colour thumbnail) or -2 (a layered page's reduced
// picture) of `pageFile` and lays it on grey into `buffer` as a colour cell.
// 1 or the loader's code.
int16_t renderColourCell(const std::string& pageFile, int page, CellBuffer& buffer);

// Thumbnail files opened by the readers in this process so far (page files
// and ZAVODUV.DAT files, each attempt counted).
uint64_t thumbnailFileOpens();

// Draws fixed picture 0..6 into a cell; other numbers do nothing.
void drawGlyph(Cell& cell, int glyph);

// Overwrites every ImageDescription string of the source's first directory
// with "KV_EDOC".
void patchEdocMark(CellBuffer& buffer);

} // namespace tvx::kvscan::thumbs
