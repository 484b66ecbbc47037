#pragma once
// A date written into a masked field by the program (today's date of a
// date field): day, month and year in the digit positions the field's mask
// shows, with the mask's own separators, whatever the machine's locale
// formats dates like. A dotted mask (##.##.####) is day.month.year in every
// locale; for other separators the locale decides whether the month comes
// before the day. The locale also gives the text of a field without a
// digit mask.

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

namespace tvx::windows {

// `date` for a field with `mask` ("##.##.####", "##/##/##", "####-##-##"
// …); `longForm` for the long-date attribute of a field without a digit
// mask.
QString dateForMask(const QDate& date, const QString& mask, bool longForm,
                    const QLocale& locale = QLocale());

// The date a field with `mask` shows, read from the digit positions as
// dateForMask writes them; nothing when the text names no date (blanks,
// a month 13, 30 February). A field without a digit mask is read in the
// locale's short form, then as yyyy-MM-dd.
std::optional<QDate> dateFromMask(const QString& text, const QString& mask,
                                  const QLocale& locale = QLocale());

} // namespace tvx::windows
