#pragma once
// Dates as the archive stores them: OLE day numbers, whole days counted from
// 30 December 1899 with the time of day as the fraction. Before that day the
// fraction still counts forward from midnight (-1.25 is 29 December 1899 at
// 06:00), as the desktop platform defines it.

#include <optional>
#include <string_view>

namespace tvx::dao::internal {

struct CivilTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

double oleFromCivil(const CivilTime& t);
CivilTime civilFromOle(double ole);

// Reads the text between the "#" of a date literal: m/d/y (the query
// language's order), y-m-d or y/m/d, each with an optional time h:m[:s]
// [AM|PM], or a time alone. Two-digit years 0-29 mean 2000-2029, 30-99 mean
// 1930-1999. Nothing for a text that names no valid date or time.
std::optional<double> parseDateLiteral(std::string_view text);

// The current local date and time as a day number.
double oleNow();

} // namespace tvx::dao::internal
