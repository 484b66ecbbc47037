#include "windows/common/MaskedDate.h"

#include <vector>

namespace tvx::windows {
namespace {

struct DigitGroup {
    qsizetype start;
    qsizetype length;
};

std::vector<DigitGroup> digitGroups(const QString& mask) {
    std::vector<DigitGroup> groups;
    for (qsizetype i = 0; i < mask.size();) {
        if (mask.at(i) != u'#') {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < mask.size() && mask.at(end) == u'#') {
            ++end;
        }
        groups.push_back({i, end - i});
        i = end;
    }
    return groups;
}

// The locale writes the month first (as in the United States).
bool monthFirst(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype month = format.indexOf(u'M');
    const qsizetype day = format.indexOf(u'd');
    return month >= 0 && day >= 0 && month < day;
}

QString digits(int value, qsizetype length) {
    return QString::number(value).rightJustified(length, u'0', false).right(length);
}

} // namespace

QString dateForMask(const QDate& date, const QString& mask, bool longForm, const QLocale& locale) {
    const std::vector<DigitGroup> groups = digitGroups(mask);
    if (groups.size() < 3) {
        // No digit mask: the locale's own form, but never the C locale's
        // month name abbreviations in a field meant for numbers.
        if (locale.language() == QLocale::C) {
            return date.toString(QStringLiteral("yyyy-MM-dd"));
        }
        return locale.toString(date, longForm ? QLocale::LongFormat : QLocale::ShortFormat);
    }
    // Which group holds what: the year where four digits stand (else the
    // last group, or the first when the mask starts with it), day and month
    // in the locale's order in the other two.
    std::size_t year = 2;
    for (std::size_t g = 0; g < 3; ++g) {
        if (groups[g].length == 4) {
            year = g;
            break;
        }
    }
    std::size_t first = year == 0 ? 1 : 0;
    std::size_t second = year == 2 ? 1 : 2;
    const bool ymd = year == 0;
    const bool mdy = !ymd && monthFirst(locale);
    const std::size_t month = ymd || mdy ? first : second;
    const std::size_t day = month == first ? second : first;
    QString text = mask;
    auto put = [&](std::size_t g, int value) {
        text.replace(groups[g].start, groups[g].length, digits(value, groups[g].length));
    };
    put(year, date.year());
    put(month, date.month());
    put(day, date.day());
    return text;
}

} // namespace tvx::windows
