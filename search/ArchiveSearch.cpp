#include "search/ArchiveSearch.h"

#include "search/HitListOrder.h"

namespace tvx::search {

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Whether the keyword stands at i as a word of its own.
bool keywordAt(const QString& s, int i, QLatin1StringView word) {
    if (i > 0 && isWordChar(s.at(i - 1))) {
        return false;
    }
    if (QStringView(s).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0) {
        return false;
    }
    const int end = i + static_cast<int>(word.size());
    return end >= s.size() || !isWordChar(s.at(end));
}

// After a keyword at i of length n: the position of "BY" following blanks,
// or -1.
int byAfter(const QString& s, int i, int n) {
    int j = i + n;
    while (j < s.size() && s.at(j).isSpace()) {
        ++j;
    }
    return j > i + n && keywordAt(s, j, QLatin1StringView("BY")) ? j : -1;
}

} // namespace

bool sortCodeIsKept(std::int16_t sortCode) {
    return (sortCode >= 0 && sortCode <= 5) || sortCode == 7 || sortCode == 9 || sortCode == 11;
}

QString hiddenRecordCondition() {
    return QStringLiteral("(LEFT(Note,1)<>'X' OR Note IS NULL)");
}

StatementShape statementShape(const QString& sql) {
    StatementShape shape;
    int depth = 0;
    const int n = static_cast<int>(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // A literal ends at its quote; a doubled quote stays inside.
            for (++i; i < n; ++i) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == u'[') {
            while (i < n && sql.at(i) != u']') {
                ++i;
            }
            continue;
        }
        if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n') {
                ++i;
            }
            continue;
        }
        if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const int end = static_cast<int>(sql.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == u'(') {
            ++depth;
            continue;
        }
        if (c == u')') {
            depth = depth > 0 ? depth - 1 : 0;
            continue;
        }
        if (depth > 0 || !c.isLetter()) {
            continue;
        }
        if (shape.where < 0 && keywordAt(sql, i, QLatin1StringView("WHERE"))) {
            shape.where = i;
        } else if (shape.groupBy < 0 && keywordAt(sql, i, QLatin1StringView("GROUP")) &&
                   byAfter(sql, i, 5) >= 0) {
            shape.groupBy = i;
        } else if (shape.having < 0 && keywordAt(sql, i, QLatin1StringView("HAVING"))) {
            shape.having = i;
        } else if (keywordAt(sql, i, QLatin1StringView("ORDER")) && byAfter(sql, i, 5) >= 0) {
            shape.orderBy = i; // the last one orders the whole statement
        }
        while (i + 1 < n && isWordChar(sql.at(i + 1))) {
            ++i; // the rest of the word
        }
    }
    return shape;
}

QString withHiddenRecordCondition(const QString& sql) {
    const StatementShape shape = statementShape(sql);
    int tail = static_cast<int>(sql.size());
    for (int p : {shape.groupBy, shape.having, shape.orderBy}) {
        if (p >= 0 && p > shape.where && p < tail) {
            tail = p;
        }
    }
    const QString rest = sql.mid(tail);
    const QString separator = rest.isEmpty() ? QString() : QStringLiteral(" ");
    if (shape.where < 0) {
        return sql.left(tail).trimmed() + QStringLiteral(" WHERE ") + hiddenRecordCondition() +
               separator + rest;
    }
    const QString conditions = sql.mid(shape.where + 5, tail - shape.where - 5).trimmed();
    return sql.left(shape.where) + QStringLiteral("WHERE (") + conditions +
           QStringLiteral(") AND ") + hiddenRecordCondition() + separator + rest;
}

QString listAllQuery(std::int16_t userLevel) {
    QString sql = QStringLiteral("SELECT * FROM Search");
    if (userLevel == kHiddenRecordLevel) {
        sql += QStringLiteral(" WHERE ") + hiddenRecordCondition();
    }
    return sql;
}

QString pageRowsQuery(std::int32_t connect) {
    return QStringLiteral("SELECT * FROM Images WHERE Connect = %1 ORDER BY Number").arg(connect);
}

HitListQuery HitListQuery::of(Kind kind, const QString& sql) {
    HitListQuery q;
    q.kind = kind;
    q.base = withoutOrderClause(sql);
    while (q.base.endsWith(u' ')) {
        q.base.chop(1);
    }
    q.order = sql.mid(q.base.size());
    return q;
}

} // namespace tvx::search
