#pragma once
// Dates typed into a search window: day, month and year as three groups of
// digits with any separators between them, in the order the locale writes
// its short dates (a four-digit first group is the year), a two-digit year
// read as 1930-2029. A text with a time part, or a day that does not
// exist, is no date.

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

namespace tvx::search {

std::optional<QDate> parseSearchDate(const QString& text, const QLocale& locale = QLocale());

} // namespace tvx::search
