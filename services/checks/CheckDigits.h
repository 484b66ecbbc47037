#pragma once
// Check-digit tests of index fields. The check digit is the value's last
// character; a character's value is its digit (0-9), any other character
// counts 0 unless a test says otherwise.

#include <QString>

#include <cstdint>

namespace tvx::services {

// Modulus 10, weights 2 and 1 from the first character; products are added
// as they are.
bool Test_CheckDigit10(const QString& Value);

// Letters and digits: odd and even places summed apart (the odd places
// doubled when they form a number), letters by their character code. With
// ComputeOnly the check digit (0-9) over the whole Value, else True (-1) or
// False (0).
std::int16_t Test_CheckDigitAlpha(const QString& Value, bool ComputeOnly);

// Modulus 11, weights 2 to 7 from the right.
bool Test_CheckDigit11(const QString& Value);

// Ten digits without a leading zero and without two equal neighbours, whose
// plain and power-of-two weighted sums are both multiples of 11. Trims the
// blanks around the caller's text.
bool Test_CheckDigit10Digits(QString& Value);

} // namespace tvx::services
