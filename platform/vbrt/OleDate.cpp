#include "platform/vbrt/OleDate.h"

#include "platform/vbrt/Conversion.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <limits>

namespace tvx::vbrt {
namespace {

constexpr qint64 kMsPerDay = 86'400'000;

// 1 January 100 and 31 December 9999, the range a day number may name.
constexpr double kFirstDay = -657434.0;
constexpr double kPastLastDay = 2958466.0;

qint64 dayZeroJulian() {
    return QDate(1899, 12, 30).toJulianDay();
}

} // namespace

std::int32_t OleDayNumber(const QDate& date) {
    return static_cast<std::int32_t>(date.toJulianDay() - dayZeroJulian());
}

double JoinOleDate(const QDate& date, const QTime& time) {
    double days = OleDayNumber(date);
    double fraction =
        time.isValid() ? static_cast<double>(time.msecsSinceStartOfDay()) / kMsPerDay : 0.0;
    return days >= 0 ? days + fraction : days - fraction;
}

std::optional<OleDateParts> SplitOleDate(double oleDate, OleTimeRounding rounding) {
    if (!std::isfinite(oleDate) || oleDate <= kFirstDay - 1 || oleDate >= kPastLastDay) {
        return std::nullopt;
    }
    double whole = std::trunc(oleDate);
    double fraction = std::fabs(oleDate - whole);
    const qint64 unit = rounding == OleTimeRounding::Second ? 1000 : 1;
    qint64 ms = std::llround(fraction * static_cast<double>(kMsPerDay / unit)) * unit;
    if (ms >= kMsPerDay) {
        // A time that rounds up to midnight is the start of the next calendar
        // day, which is one day number on whatever side of day 0 it lies.
        ms -= kMsPerDay;
        whole += 1;
    }
    if (whole < kFirstDay || whole >= kPastLastDay) {
        return std::nullopt;
    }
    return OleDateParts{QDate::fromJulianDay(dayZeroJulian() + static_cast<qint64>(whole)),
                        QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms))};
}

double ToOleDate(const QDateTime& dateTime) {
    return JoinOleDate(dateTime.date(), dateTime.time());
}

QDateTime FromOleDate(double oleDate) {
    std::optional<OleDateParts> parts = SplitOleDate(oleDate);
    if (!parts) {
        return {};
    }
    return QDateTime(parts->date, parts->time);
}

std::int32_t RoundedOleDay(const QDateTime& dateTime) {
    return CLng(ToOleDate(dateTime));
}

QString GeneralDate(const QDate& date, const QTime& time) {
    static const QLocale locale = QLocale::system();
    static const QString dateFormat = locale.dateFormat(QLocale::ShortFormat);
    // A list shows the same few days over and over (a column of scan dates):
    // the texts of the days met last are kept, per thread, by day.
    struct KeptDay {
        qint64 julian = std::numeric_limits<qint64>::min();
        QString text;
    };
    thread_local std::array<KeptDay, 4096> kept;
    const qint64 julian = date.toJulianDay();
    KeptDay& slot = kept[static_cast<std::size_t>(julian) % kept.size()];
    if (slot.julian != julian || !date.isValid()) {
        slot.text = locale.toString(date, dateFormat);
        slot.julian = date.isValid() ? julian : std::numeric_limits<qint64>::min();
    }
    const QString day = slot.text;
    if (time == QTime(0, 0)) {
        return day;
    }
    return day + u' ' + locale.toString(time, QStringLiteral("HH:mm:ss"));
}

QString GeneralDate(double oleDate) {
    const std::optional<OleDateParts> parts = SplitOleDate(oleDate, OleTimeRounding::Second);
    if (!parts) {
        return QString::number(oleDate, 'g', 15);
    }
    return GeneralDate(parts->date, parts->time);
}

} // namespace tvx::vbrt
