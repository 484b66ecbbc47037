#pragma once
// What the flood bar fills inside its bar bitmap of w by h pixels for a fill
// fraction: a rectangle for the four bar styles, a circle for the two circle
// styles. Products are rounded to the nearest integer, halves to even.

#include <QRect>

namespace kvcontrols {

struct FloodFill {
    bool circle = false;
    QRect rect;         // the bar part, when not a circle (may be empty)
    int circleLeft = 0; // the circle's box: left, top and diameter
    int circleTop = 0;
    int diameter = 0;
};

FloodFill floodFill(int paintStyle, double fraction, int w, int h);

// The percentage text of a fill fraction ("57%"); halves round up.
QString percentText(double fraction);

} // namespace kvcontrols
