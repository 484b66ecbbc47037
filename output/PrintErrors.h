#pragma once
// What the user is told of a print that failed: the imaging library's print
// result as the program's numbered error, "Error (result): " and the
// result's description, and the printer's name on a line of its own when
// the job knows it.

#include <QString>

#include <cstdint>

namespace tvx::output {

// Print results of the imaging library that the print jobs meet.
inline constexpr std::int16_t kPrintNoJob = -1;
inline constexpr std::int16_t kPrintNoImage = -11; // no image to print or copy
inline constexpr std::int16_t kPrintNoPrinter = -301;
inline constexpr std::int16_t kPrintUnknownPrinter = -302;
inline constexpr std::int16_t kPrintRefused = -303;

QString printErrorText(std::int16_t result, const QString& printer = QString());

} // namespace tvx::output
