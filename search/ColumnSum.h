#pragma once
// The total of the numbers one hit-list column shows, over every row of
// the result: each cell's text as the grid shows it, read as a number in
// the form the archive stores numbers in, whatever the user's locale
// (an optional sign, digits grouped by "," in threes or not at all, "."
// before the decimals: 5734.87, 1,234.50), and added as a currency value
// (four decimal places, exact). Empty cells are passed over; cells that
// hold something other than a number in that form are counted so the user
// is told the total leaves them out.

#include "search/HitListColumns.h"

#include "platform/dao/Recordset.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

namespace tvx::search {

// A currency value: ten-thousandths.
using Currency = std::int64_t;

// The number a text holds in the archive's number form, as currency
// (rounded half to even at the fifth decimal); none when the text is not
// one number in that form or does not fit.
std::optional<Currency> parseCurrency(const QString& text);

// The pattern ###,##0.00: grouped, two decimals (rounded half away from
// zero) in `locale`'s signs.
QString formatCurrency(Currency value, const QLocale& locale);

struct ColumnSumOutcome {
    Currency total = 0;
    long long rows = 0;
    long long notNumbers = 0; // cells with text that is no number
    QString firstNotNumber;   // the first of them, to show
    bool overflow = false;    // the total left the currency range
};

ColumnSumOutcome sumHitListColumn(dao::Recordset rows, const ColumnSpec& column, int codePage);

} // namespace tvx::search
