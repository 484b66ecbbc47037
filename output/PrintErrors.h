#pragma once
// What the user is told of a print that failed: the imaging library's print
// result in words of the text table, in the interface language, and the
// printer's name on a line of its own when the job knows it. A job that
// did not start because the user cancelled the print dialog is no failure:
// nothing is told.

#include "services/messages/Notice.h"

#include <QString>

#include <cstdint>

namespace tvx::output {

// Print results of the imaging library that the print jobs meet.
inline constexpr std::int16_t kPrintNoJob = -1;
inline constexpr std::int16_t kPrintNoImage = -11; // no image to print or copy
inline constexpr std::int16_t kPrintNoPrinter = -301;
inline constexpr std::int16_t kPrintUnknownPrinter = -302;
inline constexpr std::int16_t kPrintRefused = -303;

// The text for `result`; empty when there is nothing to tell (-301 where a
// printer is set up: the print dialog was cancelled).
QString printErrorText(std::int16_t result, const QString& printer = QString());

// Adds the warning for `result` to `notices`, unless there is nothing to tell.
void tellPrintResult(services::Notices& notices, std::int16_t result,
                     const QString& printer = QString());

} // namespace tvx::output
