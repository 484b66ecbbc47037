#include "search/IndexSearchQuery.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/dao/Database.h"

#include <QStringList>

namespace tvx::search {

QString quotedValue(const QString& value, int codePage) {
    const std::string bytes = codepage::fromQString(value, codePage);
    return codepage::toQString(dao::QuoteLiteral(bytes), codePage);
}

IndexSearchQuery buildIndexSearch(IndexSearchInput input) {
    IndexSearchQuery result;
    auto rowConditions = [&input] {
        QStringList conditions;
        for (int n = 0; n < 5; ++n) {
            if (input.from[n].isEmpty()) {
                continue; // used as typed, not trimmed: blanks count as a value
            }
            const QString column = QStringLiteral("Field") + QString::number(n + 1);
            if (!input.to[n].isEmpty()) {
                conditions << column + QStringLiteral(" BETWEEN ") +
                                  quotedValue(input.from[n], input.codePage) +
                                  QStringLiteral(" AND ") +
                                  quotedValue(input.to[n], input.codePage);
            } else {
                conditions << column + QStringLiteral(" LIKE ") +
                                  quotedValue(input.from[n], input.codePage);
            }
        }
        return conditions;
    };
    QStringList rows = rowConditions();
    if (rows.isEmpty()) {
        input.from[0] = QStringLiteral("*");
        result.firstFieldDefaulted = true;
        rows = rowConditions();
    }
    QString where = u'(' +
                    rows.join(input.orCombined ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) +
                    u')';
    if (!input.taggedKeywords.empty()) {
        QStringList cells;
        for (std::int32_t keyword : input.taggedKeywords) {
            cells << QStringLiteral("Cells LIKE '*@") + QString::number(keyword) +
                         QStringLiteral("@*'");
        }
        where += QStringLiteral(" AND (") +
                 cells.join(input.keywordsAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) +
                 u')';
    }
    result.sql = QStringLiteral("SELECT * FROM Search WHERE ") + where;
    return result;
}

} // namespace tvx::search
