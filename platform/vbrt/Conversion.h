#pragma once
// Number conversions with the rules the program's texts and files were
// written for: Val reads the number a text starts with, CInt and CLng round an
// exact half to the even neighbour (so 2.5 gives 2 and 3.5 gives 4) and raise
// an overflow error instead of wrapping.

#include <cstdint>
#include <string_view>

#include <QString>

namespace tvx::vbrt {

// The number at the start of `text`: blanks, tabs and line breaks are ignored
// wherever they stand ("1 2" reads 12); an optional sign, digits, one decimal
// point and an exponent (E or D) follow; "&H" and "&O" start a hexadecimal or
// octal number. Reading stops at the first character that cannot continue
// the number; a text without a number gives 0.
double Val(std::string_view text);
double Val(const QString& text);
inline double Val(const char* text) {
    return Val(std::string_view(text));
}

// True when the whole text (blanks around it aside) is one number: an
// optional sign, digits with at most one decimal point, an optional exponent,
// or a "&H"/"&O" number.
bool IsNumeric(std::string_view text);
bool IsNumeric(const QString& text);
inline bool IsNumeric(const char* text) {
    return IsNumeric(std::string_view(text));
}

// Round half to even into a 16-bit or 32-bit integer; RuntimeError Overflow
// when the rounded value does not fit (or the value is not a number).
std::int16_t CInt(double value);
std::int32_t CLng(double value);

} // namespace tvx::vbrt
