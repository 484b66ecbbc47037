/*
 * Packs the six 16-bit values of a view into one text of fixed width, so that each can be found by
 * its position alone.
 */
#include "windows/image/ImageArea.h"

#include "imaging/include/KVView.h"

#include <cstdlib>

namespace tvx::windows {

namespace {

QString field(std::int16_t value) {
    // No 16-bit value loses a character here: even -32768 is just six long.
    return (QStringLiteral("000000") + QString::number(value)).right(6);
}

QString fitField(std::int16_t fit) {
    if (fit >= 0) {
        return field(fit);
    }
    // Taken as int, the magnitude of -32768 is 32768, which still fits the five digits.
    const int magnitude = std::abs(static_cast<int>(fit));
    return QStringLiteral("-") + (QStringLiteral("000000") + QString::number(magnitude)).right(5);
}

} // namespace

QString ImageAreaText(std::int16_t left, std::int16_t top, std::int16_t width, std::int16_t height,
                      std::int16_t orientation, std::int16_t fit) {
    return field(left) + field(top) + field(width) + field(height) + field(orientation) +
           fitField(fit);
}

QString ImageAreaText(const KVView& viewer) {
    return ImageAreaText(viewer.ImageLeft(), viewer.ImageTop(), viewer.ImageWidth(),
                         viewer.ImageHeight(), viewer.Orientation(), viewer.FitImage());
}

} // namespace tvx::windows
