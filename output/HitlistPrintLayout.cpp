/*
 * Builds the text lines of the hit-list table, with columns that line up by character count.
 * hitlistHeaderLine() and hitlistRowLine() walk layout.columns in the same order and both take
 * their widths from headerWidth(). A cell takes that width plus one blank, so the row cases that
 * do without cutOrPad() must add up to the same total. No state is kept between calls.
 */
#include "output/HitlistPrintLayout.h"

#include "services/text/AnsiText.h"

#include "platform/vbrt/OleDate.h"

#include <QDate>
#include <QLocale>

#include <algorithm>

namespace tvx::output {

namespace {

enum : std::int16_t {
    kRowNumber = 0,
    kField1 = 1,
    kField5 = 5,
    kMediaId = 9,
    kFolderName = 10,
    kDisknumber = 11,
    kScannedOn = 13,
    kChangedOn = 15,
    kCrypt = 18,
    kFromFolder = 19,
    kSendDate = 21,
};

QString textOf(const dao::Variant& v) {
    return v.isNull() ? QString() : services::fromAnsi(v.toText());
}

// A date as the user's short date; a single blank for the zero date
// (no date and no time).
QString shortDate(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString dateCell(const dao::Variant& v, int firstChars) {
    if (v.isNull()) {
        return {};
    }
    if (v.type() == dao::VarType::Date) {
        // Day 0 of an OLE date is 30 December 1899; without this case a zero value would print as
        // that date.
        if (v.toDouble() == 0.0) {
            return QStringLiteral(" ");
        }
        const std::optional<vbrt::OleDateParts> parts = vbrt::SplitOleDate(v.toDouble());
        return parts ? shortDate(parts->date) : textOf(v);
    }
    // A date kept as text: its leading characters read as a date where they
    // can be, else as they stand.
    const QString head = textOf(v).left(firstChars);
    // The user's own format comes first, so a text that several formats could read is taken the
    // user's way. A format must match the whole text to count.
    for (const QString& format :
         {QLocale().dateFormat(QLocale::ShortFormat), QStringLiteral("yyyy-MM-dd"),
          QStringLiteral("dd.MM.yyyy"), QStringLiteral("dd.MM.yy")}) {
        const QDate date = QDate::fromString(head.trimmed(), format);
        if (date.isValid()) {
            return shortDate(date);
        }
    }
    return head;
}

// The print width of an index field: its entry length, at least 12, and one more.
int fieldWidth(const HitlistPrintLayout& layout, std::int16_t column) {
    // The column must be 1 to 5, or at() throws; headerWidth() checks this before it calls. A
    // length of 20 gives 21, a length of 0 gives 13.
    return std::max(layout.fieldLengths.at(static_cast<std::size_t>(column - kField1)), 12) + 1;
}

int headerWidth(const HitlistPrintLayout& layout, std::int16_t column) {
    if (column >= kField1 && column <= kField5) {
        return fieldWidth(layout, column);
    }
    switch (column) {
    case kDisknumber:
    case kCrypt:
        return 8;
    case kFromFolder:
        return 11;
    case kRowNumber:
    case 6: // pages
    case 7: // note
    case 8: // hits
    case kMediaId:
    case kFolderName:
        return 6;
    default: // names and dates
        return 10;
    }
}

} // namespace

QString cutOrPad(const QString& text, int width) {
    // Padding first lets one cut serve short and long texts: "abc" at width 5 grows to eight
    // characters, then is cut to "abc" and two blanks.
    return (text + QString(width, u' ')).left(width);
}

QString hitlistHeaderLine(const HitlistPrintLayout& layout, int page) {
    QString line;
    for (const HitlistPrintColumn& c : layout.columns) {
        line += cutOrPad(c.caption, headerWidth(layout, c.column)) + u' ';
    }
    return line + u'#' + QString::number(page);
}

QString hitlistRowLine(const HitlistPrintLayout& layout, int number, const RowValue& value) {
    QString line;
    for (const HitlistPrintColumn& c : layout.columns) {
        const int width = headerWidth(layout, c.column);
        switch (c.column) {
        case kRowNumber:
            // Five places and two blanks make seven, as does the header's width of 6 plus one;
            // numbers up to 99999 keep to it.
            line += QStringLiteral("%1").arg(number, 5) + QStringLiteral("  ");
            break;
        case kMediaId: {
            const dao::Variant v = value(c.field);
            // Media id 42 prints as 00042 and two blanks, again seven characters.
            if (layout.libraryList && !v.isNull()) {
                line +=
                    QStringLiteral("%1").arg(v.toLong(), 5, 10, QChar(u'0')) + QStringLiteral("  ");
            } else {
                line += QString(width + 1, u' '); // the column keeps its place
            }
            break;
        }
        case kFolderName: {
            // The id is brought to the form of the folderNames keys; an id not found there gives a
            // blank cell.
            const QString id = textOf(value(c.field)).trimmed().toUpper();
            const QString name = layout.libraryList ? layout.folderNames.value(id) : QString();
            line += cutOrPad(name, width) + u' ';
            break;
        }
        case kScannedOn:
        case kChangedOn:
            line += cutOrPad(dateCell(value(c.field), 10), width) + u' ';
            break;
        case kSendDate: {
            const dao::Variant v = value(c.field);
            // A 17-character text such as "31.05.24 10:20:30" has its date in the first 8
            // characters. The count has no effect on a value of type Date.
            const int chars = textOf(v).size() == 17 ? 8 : 10;
            line += cutOrPad(dateCell(v, chars), width) + u' ';
            break;
        }
        default:
            line += cutOrPad(textOf(value(c.field)), width) + u' ';
            break;
        }
    }
    return line;
}

} // namespace tvx::output
