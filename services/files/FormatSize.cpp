/*
 * Picks the largest unit that the byte count reaches, formats the quotient for the locale and fits
 * the text to the width.
 */
#include "services/files/FormatSize.h"

#include "platform/vbrt/NumberFormat.h"

namespace tvx::services {

QString Format_Size(std::int64_t Size, std::int16_t Width, const QLocale& locale) {
    constexpr double kKB = 1024.0;
    const double size = static_cast<double>(Size);
    QString text;
    // Negative counts end here too. The unit is chosen before rounding, so 1048575 bytes still
    // count as KB.
    if (size < kKB) {
        text = QStringLiteral("0 KB");
    } else if (size < kKB * kKB) {
        text = vbrt::FormatNumber(size / kKB, "###,###", locale) + QStringLiteral(" KB");
    } else if (size < kKB * kKB * kKB) {
        text = vbrt::FormatNumber(size / (kKB * kKB), "###,###", locale) + QStringLiteral(" MB");
    } else if (size < kKB * kKB * kKB * kKB) {
        text = vbrt::FormatNumber(size / (kKB * kKB * kKB), "###,###.00", locale) +
               QStringLiteral(" GB");
    } else {
        text = vbrt::FormatNumber(size / (kKB * kKB * kKB * kKB), "###,###.00", locale) +
               QStringLiteral(" TB");
    }
    const qsizetype width = Width > 0 ? Width : 0;
    if (text.size() >= width) {
        // The unit survives a cut: "12 KB" in width 4 becomes "2 KB". A width of zero or less
        // gives an empty text.
        return text.right(width);
    }
    return QString(width - text.size(), u' ') + text;
}

} // namespace tvx::services
