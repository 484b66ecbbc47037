#pragma once
// The layout of COLD pages as the imaging library keeps it (one layout for
// the whole run): the 388-byte record of page size, text position, line
// spacing, the form images of the two page kinds and the text font. The
// archive window hands over the layout of the archive it opens.

#include <QString>

#include <array>
#include <cstdint>

namespace tvx::pages {

inline constexpr std::size_t kColdLayoutBytes = 388;
inline constexpr std::size_t kColdOverlayWidth = 128;
inline constexpr std::size_t kColdFaceWidth = 32;

struct ColdLayout {
    std::int32_t pageWidth = 0;  // tenths of a millimetre; 0 or less: 2100
    std::int32_t pageHeight = 0; // 0 or less: 2970
    std::int32_t xOffset = 0;    // pixels of the rendered page
    std::int32_t yOffset = 0;
    std::int32_t lineOffset = 0; // pixels between lines beyond the 40 of a line
    std::int32_t fontSize = 10;
    // The names as settled: a name ends with a NUL when it is not empty
    // (the renderer reads up to it); an empty overlay means none.
    QString fontName;
    QString overlay1;
    QString overlayX;
};

// The record: numbers that do not fit its 16-bit fields are held at their
// limits; texts are code page 1252 bytes padded with blanks. A face name
// too long for its 32 bytes is cut to keep its closing NUL; an overlay file
// too long for its 128 bytes is left out (a cut path would name another
// file).
std::array<std::uint8_t, kColdLayoutBytes> coldLayoutBytes(const ColdLayout& layout);

// Hands the layout to the imaging library (KVSetCOLD); its result.
std::int16_t setColdLayout(const std::array<std::uint8_t, kColdLayoutBytes>& record);

} // namespace tvx::pages
