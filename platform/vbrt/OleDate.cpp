#include "platform/vbrt/OleDate.h"

#include "platform/vbrt/Conversion.h"

#include <cmath>

namespace tvx::vbrt {
namespace {

constexpr qint64 kMsPerDay = 86'400'000;

qint64 dayZeroJulian() {
    return QDate(1899, 12, 30).toJulianDay();
}

} // namespace

std::int32_t OleDayNumber(const QDate& date) {
    return static_cast<std::int32_t>(date.toJulianDay() - dayZeroJulian());
}

double ToOleDate(const QDateTime& dateTime) {
    double days = OleDayNumber(dateTime.date());
    double fraction = static_cast<double>(dateTime.time().msecsSinceStartOfDay()) / kMsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime FromOleDate(double oleDate) {
    if (!std::isfinite(oleDate) || oleDate < -657434.0 || oleDate >= 2958466.0) {
        return {};
    }
    double whole = std::trunc(oleDate);
    double fraction = std::fabs(oleDate - whole);
    auto ms = static_cast<qint64>(std::llround(fraction * kMsPerDay));
    if (ms >= kMsPerDay) { // a fraction that rounds up to the next midnight
        ms -= kMsPerDay;
        whole += oleDate >= 0 ? 1 : -1;
    }
    QDate date = QDate::fromJulianDay(dayZeroJulian() + static_cast<qint64>(whole));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

std::int32_t RoundedOleDay(const QDateTime& dateTime) {
    return CLng(ToOleDate(dateTime));
}

} // namespace tvx::vbrt
