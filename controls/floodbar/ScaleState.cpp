/*
 * Keeps a control's scale and converts its pixel size into the units of a standard mode. Choosing
 * such a mode overwrites the whole extent, while setting a single value turns the scale into a
 * user scale.
 */
#include "controls/floodbar/ScaleState.h"

namespace kvcontrols {

double ScaleState::unitsPerPixel(int mode, double dpi, bool horizontal) {
    // A missing resolution falls back to 96 and avoids a division by zero.
    if (dpi <= 0)
        dpi = 96;
    switch (mode) {
    case 1:
        return 1440.0 / dpi;
    case 2:
        return 72.0 / dpi;
    case 3:
        return 1.0;
    case 4: // characters: 120 twips wide, 240 twips high
        // At 96 dpi a pixel is 15 twips, so 0.125 of a character across and 0.0625 down.
        return (1440.0 / dpi) / (horizontal ? 120.0 : 240.0);
    case 5:
        return 1.0 / dpi;
    case 6:
        return 25.4 / dpi;
    case 7:
        return 2.54 / dpi;
    default:
        return 0;
    }
}

void ScaleState::setMode(int mode, int pixelWidth, int pixelHeight, double dpiX, double dpiY) {
    mode_ = mode;
    // The mode is stored even when it is not a standard one.
    if (mode < 1 || mode > 7)
        return;
    left_ = 0;
    top_ = 0;
    width_ = pixelWidth * unitsPerPixel(mode, dpiX, true);
    height_ = pixelHeight * unitsPerPixel(mode, dpiY, false);
}

void ScaleState::setLeft(double v) {
    left_ = v;
    mode_ = 0;
}

void ScaleState::setTop(double v) {
    top_ = v;
    mode_ = 0;
}

void ScaleState::setWidth(double v) {
    width_ = v;
    mode_ = 0;
}

void ScaleState::setHeight(double v) {
    height_ = v;
    mode_ = 0;
}

} // namespace kvcontrols
