#pragma once
// The date literals of the query language (#3/1/2001#, #2001-03-01 12:00#):
// read into the day numbers the archive stores (see platform/vbrt/OleDate.h).

#include <optional>
#include <string_view>

namespace tvx::dao::internal {

// Reads the text between the "#" of a date literal: m/d/y (the query
// language's order), y-m-d or y/m/d, each with an optional time h:m[:s]
// [AM|PM], or a time alone. Two-digit years 0-29 mean 2000-2029, 30-99 mean
// 1930-1999. Nothing for a text that names no valid date or time.
std::optional<double> parseDateLiteral(std::string_view text);

} // namespace tvx::dao::internal
