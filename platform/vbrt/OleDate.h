#pragma once
// Dates as day numbers counted from 30 December 1899 (day 0), the form page
// files and databases store them in: the whole part counts days, the
// fraction is the time of day. Before day 0 the whole part counts backwards
// while the fraction still runs forward (-1.25 is 29 December 1899, 6:00).
// The one implementation of the arithmetic: the database layer's date
// functions and literals are built on it too.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

namespace tvx::vbrt {

// Day number of a calendar date.
std::int32_t OleDayNumber(const QDate& date);

// Day number of a calendar date and time of day, no time zone involved.
double JoinOleDate(const QDate& date, const QTime& time = QTime(0, 0));

// A day number as calendar date and time of day, no time zone involved.
struct OleDateParts {
    QDate date;
    QTime time;
};
// How finely the time of day is kept when a day number is split: the
// database's date functions and literals count whole seconds (23:59:59.6
// is the next day), the program's own dates milliseconds.
enum class OleTimeRounding { Millisecond, Second };
// Nothing for a value that is not a number or lies outside the years 100 to
// 9999 (after rounding).
std::optional<OleDateParts> SplitOleDate(double oleDate,
                                         OleTimeRounding rounding = OleTimeRounding::Millisecond);

// Date and time (in its own time spec, normally local time) as a day number
// with the time of day as fraction.
double ToOleDate(const QDateTime& dateTime);

// The local date and time of a day number; an invalid QDateTime for a value
// outside the years 100 to 9999.
QDateTime FromOleDate(double oleDate);

// The whole day number of a date and time rounded as CLng rounds: from noon
// on the next day's number, an exact noon to the even number.
std::int32_t RoundedOleDay(const QDateTime& dateTime);

// The "General Date" form in the system's locale: the short date alone at
// midnight, else the short date and the time with seconds.
QString GeneralDate(const QDate& date, const QTime& time);
// The same for a day number, to whole seconds; the number itself for a
// value that names no date.
QString GeneralDate(double oleDate);

} // namespace tvx::vbrt
