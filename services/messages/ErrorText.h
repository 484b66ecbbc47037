#pragma once
// How the program words an error that has no text of its own in the
// language table: "Error (n): " and the error's description, n being the
// number of the layer that failed (the database engine's, the run-time's,
// the imaging library's). The user reads a number to quote and the
// description the failing layer gives; whatever else the user needs to act
// (a path, a printer) follows it.

#include "services/messages/Notice.h"

#include <QString>

#include <cstdint>
#include <exception>

namespace tvx::services {

// "Error (number): description".
QString errorText(std::int32_t number, const QString& description);

// The same with the standard description of the number, the database
// engine's for 3000 to 3999 (the detail in its place, or in brackets after
// it), the run-time's otherwise (": " and the detail after it):
// "Error (76): Path not found: /archive/POSTIDX/".
QString standardErrorText(std::int32_t number, const QString& detail = QString());

// A caught failure: a numbered error with its own number and description,
// anything else as internal error 51 with what it says.
QString errorText(const std::exception& failure);

// True when `text` begins with the form above.
bool isErrorText(const QString& text);

} // namespace tvx::services
