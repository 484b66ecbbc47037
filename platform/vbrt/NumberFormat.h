#pragma once
// Numbers formatted with picture patterns of digit places, as the windows
// show counts and sizes: "0" is a digit that is always shown, "#" one shown
// only when needed, "," asks for digit grouping, "." places the decimal sign.
// "00000" gives 00042 for 42, "###,##0.00" gives 1,234.50 (in an English
// locale), "###,###" gives nothing for 0. Values round half away from zero,
// as the original's formatting did (2.5 gives 3).

#include <QLocale>
#include <QString>

#include <string_view>

namespace tvx::vbrt {

// Formats `value` with `pattern`, taking the grouping and decimal signs from
// `locale`. Characters of the pattern other than 0 # , . are copied as they
// stand, in place.
QString FormatNumber(double value, std::string_view pattern,
                     const QLocale& locale = QLocale::system());

} // namespace tvx::vbrt
