#pragma once
// Dates as day numbers counted from 30 December 1899 (day 0), the form page
// files and databases store them in: the whole part counts days, the
// fraction is the time of day. Before day 0 the whole part counts backwards
// while the fraction still runs forward (-1.25 is 29 December 1899, 6:00).

#include <QDate>
#include <QDateTime>

#include <cstdint>

namespace tvx::vbrt {

// Day number of a calendar date.
std::int32_t OleDayNumber(const QDate& date);

// Date and time (in its own time spec, normally local time) as a day number
// with the time of day as fraction.
double ToOleDate(const QDateTime& dateTime);

// The local date and time of a day number; an invalid QDateTime for a value
// outside the years 100 to 9999.
QDateTime FromOleDate(double oleDate);

// The whole day number of a date and time rounded as CLng rounds: from noon
// on the next day's number, an exact noon to the even number.
std::int32_t RoundedOleDay(const QDateTime& dateTime);

} // namespace tvx::vbrt
