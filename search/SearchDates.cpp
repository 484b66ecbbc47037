/*
 * Reads a typed date by cutting the text into digit groups first and deciding what each group
 * means afterwards. A first group of four digits fixes the order year, month, day; otherwise the
 * year comes last and the locale's short format settles the other two. A step that fails returns
 * no value, and QDate has the last word on whether the day exists.
 */
#include "search/SearchDates.h"

#include <vector>

namespace tvx::search {

namespace {

bool monthFirst(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype month = format.indexOf(u'M');
    const qsizetype day = format.indexOf(u'd');
    // "dd.MM.yyyy" has its d first and gives false, "M/d/yy" gives true.
    return month >= 0 && day >= 0 && month < day;
}

} // namespace

std::optional<QDate> parseSearchDate(const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(u' ')) {
        return std::nullopt;
    }
    std::vector<QString> groups;
    QString current;
    for (QChar c : t) {
        if (c.isDigit()) {
            current += c;
            continue;
        }
        if (current.isEmpty()) {
            return std::nullopt; // two separators in a row, or a leading one
        }
        groups.push_back(current);
        current.clear();
    }
    // A single trailing separator is accepted, since "1.2.2024." has already stored its third
    // group.
    if (!current.isEmpty()) {
        groups.push_back(current);
    }
    if (groups.size() != 3) {
        return std::nullopt;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    QString yearText;
    if (groups[0].size() == 4) {
        yearText = groups[0];
        month = groups[1].toInt();
        day = groups[2].toInt();
    } else {
        yearText = groups[2];
        const bool mdy = monthFirst(locale);
        month = (mdy ? groups[0] : groups[1]).toInt();
        day = (mdy ? groups[1] : groups[0]).toInt();
    }
    if (yearText.size() != 2 && yearText.size() != 4) {
        return std::nullopt;
    }
    year = yearText.toInt();
    if (yearText.size() == 2) {
        year += year < 30 ? 2000 : 1900;
    }
    const QDate date(year, month, day);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

} // namespace tvx::search
