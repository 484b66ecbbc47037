#pragma once
// The error a control raises to its host: a number and a description, as the
// host's error object carries them. Setters throw it; the late-binding entry
// points let it through to the caller unchanged.

#include "platform/errors/NumberedError.h"

#include <QString>

#include <cstdint>

namespace kvcontrols {

// The one error the collection raises itself (first number of the user range).
inline constexpr int32_t kErrInvalidPropertyValue = int32_t(0x80040001u);
// The inner text box's refusal of a value (negative maximum length, an
// alignment outside its enumeration ...), as that text box numbers it.
inline constexpr int32_t kErrTextBoxInvalidValue = 380;
// A property the host may only read.
inline constexpr int32_t kErrReadOnlyProperty = 383;
// A dispatch number that names no member of the control.
inline constexpr int32_t kErrMemberNotFound = int32_t(0x80020003u);

// description() is UTF-8, as every numbered error's is.
class ControlError : public tvx::errors::NumberedError {
  public:
    ControlError(int32_t number, const QString& description)
        : NumberedError(number, description.toStdString()) {}

    static ControlError invalidPropertyValue() {
        return {kErrInvalidPropertyValue, QStringLiteral("Invalid property value")};
    }
    static ControlError textBoxInvalidValue() {
        return {kErrTextBoxInvalidValue, QStringLiteral("Invalid property value")};
    }
};

} // namespace kvcontrols
