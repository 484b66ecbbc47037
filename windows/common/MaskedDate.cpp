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

// Which digit group of a date mask holds the year, the month and the day.
struct DateGroups {
    std::size_t year;
    std::size_t month;
    std::size_t day;
};

// The character between the first two digit groups of a date mask.
QChar separatorOf(const QString& mask, const std::vector<DigitGroup>& groups) {
    const qsizetype at = groups[0].start + groups[0].length;
    return at < groups[1].start ? mask.at(at) : QChar();
}

// The year where four digits stand (else the last group, or the first when
// the mask starts with it). A dotted date is day.month.year wherever it is
// read; in other masks day and month take the locale's order.
DateGroups dateGroups(const QString& mask, const std::vector<DigitGroup>& groups,
                      const QLocale& locale) {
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
    const bool mdy = !ymd && separatorOf(mask, groups) != u'.' && monthFirst(locale);
    const std::size_t month = ymd || mdy ? first : second;
    const std::size_t day = month == first ? second : first;
    return {year, month, day};
}

} // namespace

std::optional<QDate> dateFromMask(const QString& text, const QString& mask, const QLocale& locale) {
    const std::vector<DigitGroup> groups = digitGroups(mask);
    if (groups.size() < 3) {
        const QString trimmed = text.trimmed();
        QDate date = locale.toDate(trimmed, QLocale::ShortFormat);
        if (!date.isValid()) {
            date = QDate::fromString(trimmed, Qt::ISODate);
        }
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    const DateGroups g = dateGroups(mask, groups, locale);
    auto number = [&](std::size_t group) {
        const QString part = text.mid(groups[group].start, groups[group].length).trimmed();
        bool ok = false;
        const int value = part.toInt(&ok);
        return ok ? value : -1;
    };
    int year = number(g.year);
    if (year >= 0 && groups[g.year].length == 2) {
        year += year < 30 ? 2000 : 1900; // two digits: the window years read as dates
    }
    const QDate date(year, number(g.month), number(g.day));
    return date.isValid() && year > 0 ? std::optional<QDate>(date) : std::nullopt;
}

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
    const DateGroups g = dateGroups(mask, groups, locale);
    QString text = mask;
    auto put = [&](std::size_t g, int value) {
        text.replace(groups[g].start, groups[g].length, digits(value, groups[g].length));
    };
    put(g.year, date.year());
    put(g.month, date.month());
    put(g.day, date.day());
    return text;
}

} // namespace tvx::windows
