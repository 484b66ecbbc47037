/*
 * Turns a fraction into pixel geometry and into the percentage text, without touching a painter. A
 * fraction that is not finite counts as 0 in both functions.
 */
#include "controls/floodbar/FloodGeometry.h"

#include "controls/drawing/Rounding.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace kvcontrols {

FloodFill floodFill(int paintStyle, double fraction, int w, int h) {
    FloodFill fill;
    if (!std::isfinite(fraction))
        fraction = 0; // a value that is no number fills nothing
    switch (paintStyle) {
    case 0: // left to right
        fill.rect = QRect(0, 0, roundHalfEven(fraction * w), h);
        break;
    case 1: { // right to left
        // The start edge is rounded and the width is what remains, so the fill reaches the far
        // edge exactly. Half of w = 5 gives x 2 and width 3, while style 0 gives width 2.
        const int x = roundHalfEven((1.0 - fraction) * w);
        fill.rect = QRect(x, 0, w - x, h);
        break;
    }
    case 2: // top to bottom
        fill.rect = QRect(0, 0, w, roundHalfEven(fraction * h));
        break;
    case 3: { // bottom to top
        const int y = roundHalfEven((1.0 - fraction) * h);
        fill.rect = QRect(0, y, w, h - y);
        break;
    }
    case 4:
    case 5: {
        // Style 5 shrinks as the fraction grows. Style 4 at 0.5 in 100 by 20 gives diameter 10,
        // left 45, top 5.
        const double part = paintStyle == 4 ? fraction : 1.0 - fraction;
        fill.circle = true;
        fill.diameter = roundHalfEven(part * std::min(w, h));
        fill.circleLeft = divTowardZero(w - fill.diameter, 2);
        fill.circleTop = divTowardZero(h - fill.diameter, 2);
        break;
    }
    default:
        break; // styles outside 0-5 fill nothing
    }
    return fill;
}

QString percentText(double fraction) {
    if (!std::isfinite(fraction))
        fraction = 0;
    // 0.125 becomes 12.5, then 13 after adding a half and flooring.
    return QString::number(static_cast<long long>(std::floor(fraction * 100.0 + 0.5))) +
           QLatin1Char('%');
}

} // namespace kvcontrols
