/*
 * Turns the entries of the extended search into one Query. buildExtendedSearch gathers the field,
 * date, user and page conditions into a single list, joins them with AND or OR, then narrows the
 * result by folder and keywords and sets the hidden-record flag last. Field rows with a library
 * format pass through libraryFieldValue before they become conditions. If the first gathering
 * yields nothing, it can run a second time with "*" in the first field.
 */
#include "search/ExtendedSearchQuery.h"

#include "search/SearchDates.h"
#include "search/SearchTextFilter.h"

#include "platform/vbrt/Conversion.h"
#include "platform/vbrt/OleDate.h"

#include <algorithm>
#include <cmath>

namespace tvx::search {

namespace {

using Compare = Condition::Compare;

// The to-day of a range reaches to 23:59:59.
constexpr double kLastSecond = 86399.0 / 86400.0;

Condition dayRange(const char* column, const DayRange& range) {
    const double from = vbrt::OleDayNumber(range.from);
    // An OLE date counts days and keeps the time as the fraction, so a range from day 45000 to day
    // 45000 runs from 45000.0 to about 45000.99999.
    const double to = vbrt::OleDayNumber(range.to) + kLastSecond;
    return Condition::between(QString::fromLatin1(column), from, to);
}

// A whole number as digits, else with its fraction.
Literal numberLiteral(double value) {
    // The limit keeps the cast in range and lies below 2^53, up to which a double holds each whole
    // number exactly.
    if (value == std::trunc(value) && std::abs(value) < 1e15) {
        return Literal(static_cast<std::int64_t>(value));
    }
    return Literal(value);
}

bool isNumber(const QString& value) {
    return vbrt::IsNumeric(value);
}

} // namespace

QString libraryFieldValue(const QString& value, const LibraryFieldFormat& format,
                          const QLocale& locale) {
    const auto rightAligned = [&] {
        const int length = std::clamp<int>(format.length, 0, 50);
        // With length 5, "9" gets four leading spaces and "10" three, so that as texts they sort
        // in the order of the numbers. A negative length counts as 0.
        return (QString(50, u' ') + value).right(length);
    };
    const auto storedDate = [&]() -> std::optional<QString> {
        if (const std::optional<QDate> date = parseSearchDate(value, locale)) {
            return date->toString(QStringLiteral("yyyy/MM/dd"));
        }
        return std::nullopt;
    };
    switch (format.attribute) {
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
        return isNumber(value) ? rightAligned() : value;
    case 3:
        return storedDate().value_or(value);
    case 0:
    case 1:
    case 4:
    case 9:
        // The number test comes first, so a text that reads as both a number and a date takes the
        // number form.
        if (isNumber(value)) {
            return rightAligned();
        }
        return storedDate().value_or(value);
    default:
        return value;
    }
}

ExtendedSearch buildExtendedSearch(ExtendedSearchInput input) {
    ExtendedSearch result;
    // Holds input by reference, so that the second call below sees the "*" written into from[0].
    auto conditions = [&input] {
        std::vector<Condition> list;
        for (std::size_t i = 0; i < 5; ++i) {
            // A to-value without a from-value adds no condition.
            if (!input.shown[i] || input.from[i].isEmpty()) {
                continue; // used as typed, not trimmed
            }
            QString from = input.from[i];
            QString to = input.to[i];
            if (const std::optional<LibraryFieldFormat>& format = input.libraryFormat[i]) {
                from = libraryFieldValue(from, *format, input.locale);
                to = libraryFieldValue(to, *format, input.locale);
            }
            const QString column = QStringLiteral("Field") + QString::number(i + 1);
            // The typed to-value decides, since the converted one is empty when a number meets a
            // format length of 0.
            if (!input.to[i].isEmpty()) {
                // A range compares texts: its values stay as typed.
                list.push_back(Condition::between(column, from, to));
            } else {
                list.push_back(Condition::like(column, maskedSearchPattern(from)));
            }
        }
        if (input.scanned) {
            list.push_back(dayRange("ScanDateTime", *input.scanned));
        }
        if (!input.scannedBy.isEmpty()) {
            list.push_back(
                Condition::compare(QStringLiteral("UserName"), Compare::Equal, input.scannedBy));
        }
        if (input.changed) {
            list.push_back(dayRange("LastChangeDateTime", *input.changed));
        }
        if (!input.changedBy.isEmpty()) {
            list.push_back(
                Condition::compare(QStringLiteral("Changer"), Compare::Equal, input.changedBy));
        }
        if (input.pagesFrom) {
            const QString pages = QStringLiteral("Pages");
            if (input.pagesTo) {
                list.push_back(Condition::between(pages, numberLiteral(*input.pagesFrom),
                                                  numberLiteral(*input.pagesTo)));
            } else {
                list.push_back(
                    Condition::compare(pages, Compare::Equal, numberLiteral(*input.pagesFrom)));
            }
        }
        return list;
    };
    std::vector<Condition> list = conditions();
    // With the first row hidden, an empty list stays empty.
    if (list.empty() && input.shown[0]) {
        input.from[0] = QStringLiteral("*");
        result.firstFieldDefaulted = true;
        list = conditions();
    }
    Query& q = result.query;
    q.setCodePage(input.codePage);
    if (input.orCombined) {
        q.whereAny(std::move(list));
    } else {
        q.whereAll(std::move(list));
    }
    // Stands outside the group above, so an OR search can't bring in records of other folders.
    if (input.folderId) {
        q.where(Condition::compare(QStringLiteral("Crypt"), Compare::Equal, *input.folderId));
    }
    std::vector<Condition> cells;
    for (std::int32_t keyword : input.taggedKeywords) {
        // Keyword 12 gives "*@12@*"; the "@" on both sides keeps it from matching 112 or 123.
        cells.push_back(
            Condition::like(QStringLiteral("Cells"), QStringLiteral("*@%1@*").arg(keyword)));
    }
    if (input.keywordsAnd) {
        q.whereAll(std::move(cells));
    } else {
        q.whereAny(std::move(cells));
    }
    q.hideHiddenRecords(input.hideHiddenRecords);
    return result;
}

} // namespace tvx::search
