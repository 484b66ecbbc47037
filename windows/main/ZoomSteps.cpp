#include "windows/main/ZoomSteps.h"

#include <cmath>
#include <cstdint>

namespace tvx::windows {
namespace {

// Whole numbers as the program rounds them: half to the even neighbour.
std::int32_t roundEven(double v) {
    return static_cast<std::int32_t>(std::nearbyint(v));
}

} // namespace

std::optional<int> zoomStepPercent(double imageWidth, double bitmapWidth, bool in) {
    const std::int32_t w = roundEven(imageWidth);
    const std::int32_t b = roundEven(bitmapWidth);
    if (b == 0) {
        return std::nullopt;
    }
    const std::int32_t p = roundEven(static_cast<double>(w) * 100 / b);
    // The factors 1.1 and 0.9 as doubles lie a little above their decimal
    // values, so a product at a decimal half rounds up: p * 11 / 10 and
    // p * 9 / 10 rounded half up give exactly that.
    std::int32_t n = 0;
    if (in) {
        n = (p * 11 + 5) / 10;
        if (n == p) {
            n = p + 1;
        }
        if (n > 100) {
            n = 100;
        }
    } else {
        n = (p * 9 + 5) / 10;
        if (n == p) {
            n = p - 1;
        }
        if (n < 1) {
            n = 1;
        }
    }
    return n;
}

int rotatedRight(int orientation) {
    const int o = orientation + 90;
    return o >= 360 ? 0 : o;
}

int rotatedLeft(int orientation) {
    const int o = orientation - 90;
    return o < 0 ? 270 : o;
}

int flipped(int orientation) {
    switch (orientation) {
    case 0:
        return 180;
    case 180:
        return 0;
    case 90:
        return 270;
    case 270:
        return 90;
    default:
        return orientation;
    }
}

double pageFieldValue(const QString& text) {
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+')) {
        ++end;
    }
    while (end < t.size() && (t[end].isDigit() || t[end] == u'.')) {
        ++end;
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0;
}

} // namespace tvx::windows
