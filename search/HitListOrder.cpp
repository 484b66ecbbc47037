#include "search/HitListOrder.h"

namespace tvx::search {

std::int16_t sortColumnOfGridColumn(std::int16_t gridColumn) {
    return gridColumn < 7 ? static_cast<std::int16_t>(gridColumn - 1) : gridColumn;
}

QString orderClause(std::int16_t sortColumn, bool descending) {
    QString column;
    if (sortColumn >= 0 && sortColumn <= 4) {
        column = QStringLiteral("Field") + QString::number(sortColumn + 1);
    } else {
        switch (sortColumn) {
        case 5:
            column = QStringLiteral("Pages");
            break;
        case 7:
        case 9:
        case 11:
            column = QStringLiteral("Disknumber");
            break;
        case 12:
            column = QStringLiteral("UserName");
            break;
        case 13:
            column = QStringLiteral("ScanDateTime");
            break;
        case 14:
            column = QStringLiteral("Changer");
            break;
        case 15:
            column = QStringLiteral("LastChangeDateTime");
            break;
        default:
            break;
        }
    }
    const QString direction = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    if (column.isEmpty()) {
        return QStringLiteral(" ORDER BY Connect") + direction;
    }
    return QStringLiteral(" ORDER BY ") + column + direction + QStringLiteral(", Connect");
}

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Whether "ORDER BY" (any case, any blanks between) starts at i as a word.
bool orderByAt(const QString& sql, qsizetype i) {
    static const QString kOrder = QStringLiteral("ORDER");
    static const QString kBy = QStringLiteral("BY");
    if (i > 0 && isWordChar(sql.at(i - 1))) {
        return false;
    }
    if (sql.mid(i, 5).compare(kOrder, Qt::CaseInsensitive) != 0) {
        return false;
    }
    qsizetype j = i + 5;
    if (j >= sql.size() || !sql.at(j).isSpace()) {
        return false;
    }
    while (j < sql.size() && sql.at(j).isSpace()) {
        ++j;
    }
    if (sql.mid(j, 2).compare(kBy, Qt::CaseInsensitive) != 0) {
        return false;
    }
    return j + 2 >= sql.size() || !isWordChar(sql.at(j + 2));
}

} // namespace

QString withoutOrderClause(const QString& sql) {
    qsizetype lastOrder = -1;
    int depth = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // A literal runs to its closing quote; a doubled quote stays inside.
            const QChar quote = c;
            ++i;
            while (i < sql.size()) {
                if (sql.at(i) == quote) {
                    if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
        } else if (c == u'[') {
            while (i < sql.size() && sql.at(i) != u']') {
                ++i;
            }
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && (c == u'o' || c == u'O') && orderByAt(sql, i)) {
            lastOrder = i;
        }
    }
    if (lastOrder < 0) {
        return sql;
    }
    QString cut = sql.left(lastOrder);
    while (!cut.isEmpty() && cut.back().isSpace()) {
        cut.chop(1);
    }
    return cut;
}

QString withOrderClause(const QString& sql, const QString& clause) {
    return withoutOrderClause(sql) + clause;
}

} // namespace tvx::search
