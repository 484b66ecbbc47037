#pragma once
// COLD pages: pages of computer output stored as text and drawn, on
// loading, in the COLD font onto a blank page or a form image.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tvx::kvscan::cold {

inline constexpr std::size_t kParameterBytes = 388;
inline constexpr std::size_t kLogFontBytes = 60;
inline constexpr int kLineAdvance = 40;

// KVSetCOLD: keeps the 388-byte layout; the resolution becomes 200.
int16_t setColdParameters(const uint8_t* parameters);
// The layout as kept (all zero until set).
const uint8_t* coldParameters();

// One line of text and where its top-left corner goes.
struct ColdLine {
    int x = 0;
    int y = 0;
    std::string_view text; // code page 1252
};

// Draws the lines into a white bilevel canvas (rows top first, 1 = black,
// `stride` bytes a row, a multiple of 4, leftmost pixel in the high bit) in the font the
// 60-byte font description names, without smoothing. 1, -330 when the font
// cannot be made, -331 when the canvas cannot be drawn on. The controls
// register the drawer; without one rendering answers -330.
using ColdTextDrawer = int16_t (*)(uint8_t* bits, int width, int height, int stride,
                                   const uint8_t* logFont, const ColdLine* lines,
                                   std::size_t count);
void setColdTextDrawer(ColdTextDrawer drawer);

// KVRenderCOLDText: a new slot with the text drawn (over the form of the
// kind when one is set), or -6, -330, -331, -201, or the code of loading
// the form or making the slot.
int16_t renderColdText(void* window, const char* text, std::size_t length, int kind);
// KVCreateColdImage: writes a new COLD page file holding the text.
int16_t createColdImage(const char* fileName, const char* text, int kind);

// The loader's hand-over: the data of the kind-D record of a COLD page file
// (without the record's own header).
int16_t renderColdRecord(void* window, const uint8_t* record, std::size_t length);

} // namespace tvx::kvscan::cold
