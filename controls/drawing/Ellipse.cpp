/*
 * Paints the circle as horizontal one-pixel-high strips, taking the half chord at the row's
 * vertical centre.
 */
#include "controls/drawing/Ellipse.h"

#include <cmath>

namespace kvcontrols {

void fillCircle(QPainter& painter, const QColor& color, int left, int top, int diameter) {
    if (diameter <= 0)
        return;
    const double r = diameter / 2.0;
    for (int row = 0; row < diameter; ++row) {
        const double dy = row + 0.5 - r;
        // For diameter 4, r is 2; row 0 has dy -1.5 and half about 1.32, giving columns 1 to 2.
        const double half = std::sqrt(std::max(0.0, r * r - dy * dy));
        // Columns whose centre c + 0.5 lies within [r - half, r + half].
        const int first = int(std::ceil(r - half - 0.5));
        const int last = int(std::floor(r + half - 0.5));
        if (last >= first)
            painter.fillRect(QRect(left + first, top + row, last - first + 1, 1), color);
    }
}

} // namespace kvcontrols
