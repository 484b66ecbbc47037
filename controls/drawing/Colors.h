#pragma once
// Colour values as hosts hand them to the controls: a value with any of bits
// 24-31 set names a system colour by its low 24 bits (0x8000000F is the
// button face); any other value is RGB with red in the low byte.

#include <QColor>
#include <QPalette>

#include <cstdint>

namespace kvcontrols {

using ColorValue = uint32_t;

inline constexpr ColorValue kSysScrollbar = 0x80000000u;
inline constexpr ColorValue kSysWindow = 0x80000005u;
inline constexpr ColorValue kSysHighlight = 0x8000000Du;
inline constexpr ColorValue kSysButtonFace = 0x8000000Fu;
inline constexpr ColorValue kSysButtonShadow = 0x80000010u;
inline constexpr ColorValue kSysButtonText = 0x80000012u;
inline constexpr ColorValue kSysButtonHighlight = 0x80000014u;
inline constexpr ColorValue kSys3DDarkShadow = 0x80000015u;
inline constexpr ColorValue kSys3DLight = 0x80000016u;

// System colours are looked up in `palette` (the application's palette by
// default); the result is RGB with red in the low byte.
ColorValue TranslateColor(ColorValue value);
ColorValue TranslateColor(ColorValue value, const QPalette& palette);

// The palette colour that stands for system colour `index`; black for an
// index that names none, as the system answers for those.
QColor systemColor(uint32_t index, const QPalette& palette);

inline QColor toQColor(ColorValue rgb) {
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}
inline ColorValue fromQColor(const QColor& c) {
    return ColorValue(c.red()) | (ColorValue(c.green()) << 8) | (ColorValue(c.blue()) << 16);
}
// Shorthand for the drawing code: translate and make a QColor.
inline QColor colorOf(ColorValue value) {
    return toQColor(TranslateColor(value));
}

} // namespace kvcontrols
