#pragma once
// Rounding as the forms runtime converts a floating value to a whole number:
// to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).

#include <cmath>

namespace kvcontrols {

inline int roundHalfEven(double v) {
    return static_cast<int>(std::nearbyint(v)); // default rounding mode: to nearest even
}

// Integer division that rounds toward zero, as the drawing code's "div".
inline int divTowardZero(int a, int b) {
    return a / b;
}

} // namespace kvcontrols
