/*
 * Reads cell texts as exact ten-thousandths, adds them up and formats amounts for display. The
 * summing loop gets each cell's text from hitListCellText, skips blanks and hands the rest to
 * parseCurrency, which yields an integer or rejects the text. All the arithmetic is done on
 * integers, so no binary fraction creeps into a total. formatCurrency cuts to two decimals, so its
 * text is for display and not for further adding.
 */
#include "search/ColumnSum.h"

#include "search/HitListCells.h"

#include <QRegularExpression>

#include <limits>

namespace tvx::search {

namespace {

constexpr int kDecimals = 4;

// Adds without leaving the 64-bit range.
bool addChecked(Currency& total, Currency value) {
    return !__builtin_add_overflow(total, value, &total);
}

} // namespace

std::optional<Currency> parseCurrency(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        i = 1;
    }
    // The whole part, its digits grouped in threes by "," or not at all,
    // then "." and the decimals.
    QString whole;
    QString fraction;
    qsizetype groupDigits = 0; // digits since the last ","
    bool grouped = false;
    for (; i < t.size() && t.at(i) != u'.'; ++i) {
        const QChar c = t.at(i);
        if (c >= u'0' && c <= u'9') {
            whole += c;
            ++groupDigits;
        } else if (c == u',' && groupDigits > 0 &&
                   (grouped ? groupDigits == 3 : groupDigits <= 3)) {
            grouped = true;
            groupDigits = 0;
        } else {
            return std::nullopt;
        }
    }
    // The last group must be full too: "1,234" passes, "1,23" stops here, and "1234,567" has
    // already failed at its comma.
    if (grouped && groupDigits != 3) {
        return std::nullopt;
    }
    if (i < t.size()) {
        for (++i; i < t.size(); ++i) {
            const QChar c = t.at(i);
            if (c < u'0' || c > u'9') {
                return std::nullopt;
            }
            fraction += c;
        }
    }
    // A lone sign or "." holds no digit and is refused, while ".5" and "5." both pass.
    if (whole.isEmpty() && fraction.isEmpty()) {
        return std::nullopt;
    }
    // Four decimals, the fifth and later rounding half to even.
    QString digits = whole + fraction.left(kDecimals).leftJustified(kDecimals, u'0');
    const QString rest = fraction.mid(kDecimals);
    // Whole part and decimals are read as one integer: "1,234.5" gives "1234" and "5000", so
    // 12345000.
    Currency value = 0;
    for (QChar c : digits) {
        if (__builtin_mul_overflow(value, Currency{10}, &value) ||
            __builtin_add_overflow(value, Currency{c.digitValue()}, &value)) {
            return std::nullopt;
        }
    }
    if (!rest.isEmpty()) {
        const int first = rest.at(0).digitValue();
        const bool moreAfter = rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
        // The last digit of value is the fourth decimal here: 1.00025 stays 10002, 1.00035 goes up
        // to 10004, and 1.000251 goes up to 10003 because of the digit after the 5.
        const bool up = first > 5 || (first == 5 && (moreAfter || value % 2 == 1));
        if (up && __builtin_add_overflow(value, Currency{1}, &value)) {
            return std::nullopt;
        }
    }
    return negative ? -value : value;
}

QString formatCurrency(Currency value, const QLocale& locale) {
    // Two decimals, the half rounding away from zero.
    const bool negative = value < 0;
    // Adding 1 before negating keeps the lowest 64-bit value, which has no positive counterpart,
    // from overflowing.
    const unsigned long long magnitude = negative
                                             ? static_cast<unsigned long long>(-(value + 1)) + 1
                                             : static_cast<unsigned long long>(value);
    // 12350 (1.2350) gives 124 cents, 12349 gives 123.
    const unsigned long long cents = (magnitude + 50) / 100;
    const QString whole = QString::number(cents / 100);
    QString grouped;
    const QString group = locale.groupSeparator();
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            grouped += group;
        }
        grouped += whole.at(i);
    }
    const QString fraction = QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    QString text = grouped + locale.decimalPoint() + fraction;
    // An amount such as -49 rounds to 0 cents and shows without a sign.
    if (negative && cents != 0) {
        text.prepend(locale.negativeSign());
    }
    return text;
}

ColumnSumOutcome sumHitListColumn(dao::Recordset rows, const ColumnSpec& column, int codePage) {
    ColumnSumOutcome out;
    // Stays -1 when the column names no field or the recordset lacks it; each cell then gets an
    // empty Variant, and its text rests on the column, row number and code page alone.
    int field = -1;
    if (!column.field.empty()) {
        for (int f = 0; f < rows.FieldCount(); ++f) {
            if (QString::fromStdString(rows.Fields(f).Name())
                    .compare(QString::fromStdString(column.field), Qt::CaseInsensitive) == 0) {
                field = f;
                break;
            }
        }
    }
    if (!(rows.Bof() && rows.Eof())) {
        rows.MoveFirst();
    }
    long long row = 0;
    for (; !rows.Eof(); rows.MoveNext(), ++row) {
        const dao::Variant value = field >= 0 ? rows.Fields(field).Value() : dao::Variant();
        const QString text = hitListCellText(column, value, row, codePage);
        if (text.trimmed().isEmpty()) {
            continue;
        }
        const std::optional<Currency> number = parseCurrency(text);
        if (!number) {
            if (out.notNumbers++ == 0) {
                out.firstNotNumber = text;
            }
            continue;
        }
        // After the first overflow nothing more is added, but rows and notNumbers are still
        // counted to the end.
        if (!out.overflow && !addChecked(out.total, *number)) {
            out.overflow = true;
        }
    }
    out.rows = row;
    return out;
}

} // namespace tvx::search
