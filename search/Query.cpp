/*
 * Collects the parts of a search and writes them out as SQL text on demand. Setters only store
 * their part and return the query for chaining, so their order matters only for the sequence of
 * conditions and for calls that replace an earlier value. sql() then takes one of two paths: a
 * statement handed over as text is changed through functions of the database layer, while any
 * other query is assembled from its stored terms. Conditions get the code page at that point, so
 * it may be set after they are added.
 */
#include "search/Query.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/Database.h"
#include "platform/dao/StatementText.h"

#include <QStringList>

namespace tvx::search {

QString Literal::sql(int codePage) const {
    if (const auto* number = std::get_if<std::int64_t>(&value_)) {
        return QString::number(*number);
    }
    if (const auto* real = std::get_if<double>(&value_)) {
        return QString::number(*real, 'g', 15);
    }
    // Quoting works on bytes of the code page, so the text is converted there and back around it.
    const std::string bytes = codepage::fromQString(std::get<QString>(value_), codePage);
    return codepage::toQString(dao::QuoteLiteral(bytes), codePage);
}

Condition Condition::like(QString column, Literal pattern) {
    Condition c(Kind::Like, std::move(column));
    c.values_.push_back(std::move(pattern));
    return c;
}

Condition Condition::between(QString column, Literal from, Literal to) {
    Condition c(Kind::Between, std::move(column));
    c.values_.push_back(std::move(from));
    c.values_.push_back(std::move(to));
    return c;
}

Condition Condition::compare(QString column, Compare op, Literal value) {
    Condition c(Kind::Compare, std::move(column));
    c.compare_ = op;
    c.values_.push_back(std::move(value));
    return c;
}

Condition Condition::in(QString column, const Query& rows) {
    Condition c(Kind::In, std::move(column));
    // The condition keeps its own copy, so later changes to the caller's query do not reach it;
    // copies of the condition share that one constant query.
    c.rows_ = std::make_shared<const Query>(rows);
    return c;
}

QString Condition::sql(int codePage) const {
    switch (kind_) {
    case Kind::Like:
        return column_ + QStringLiteral(" LIKE ") + values_.at(0).sql(codePage);
    case Kind::Between:
        return column_ + QStringLiteral(" BETWEEN ") + values_.at(0).sql(codePage) +
               QStringLiteral(" AND ") + values_.at(1).sql(codePage);
    case Kind::In:
        // The inner query writes its literals in its own code page, not in the one passed here.
        return column_ + QStringLiteral(" IN (") + rows_->sql() + u')';
    case Kind::Compare:
        break;
    }
    // The entries follow the order of the Compare enumerators, whose value is the index: Less is 2
    // and picks " < ".
    static const char* const operators[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};
    return column_ + QString::fromLatin1(operators[static_cast<int>(compare_)]) +
           values_.at(0).sql(codePage);
}

QString hiddenRecordCondition() {
    // LEFT of a Null note is Null and a comparison with it is not true, so the second test is what
    // keeps those records. The outer parentheses hold the OR together once AND joins this to other
    // conditions.
    return QStringLiteral("(LEFT(Note,1)<>'X' OR Note IS NULL)");
}

Query::Query(Kind kind, QString table) : kind_(kind), table_(std::move(table)) {}

Query Query::listAll() {
    return Query(Kind::ListAll);
}

Query Query::statement(QString select) {
    Query q(Kind::Stored);
    q.handedOver_ = true;
    q.statement_ = std::move(select);
    return q;
}

Query Query::clientStatement(QString sent, QString checked, std::int16_t userLevel) {
    // statement() marks the text as handed over, so sql() works on the checked text while the sent
    // one is kept apart for clientText().
    Query q = statement(std::move(checked));
    q.kind_ = Kind::Client;
    q.sent_ = std::move(sent);
    q.visibleRowsLevel_ = userLevel;
    return q;
}

QString Query::clientText() const {
    if (order_.isEmpty()) {
        return sent_;
    }
    // The sent text needs a reorder of its own, because sql() applies the order to the checked
    // text only.
    try {
        return codepage::toQString(
            dao::ReorderSelect(codepage::fromQString(sent_, codePage_),
                               codepage::fromQString(order_.sql(), codePage_), codePage_),
            codePage_);
    } catch (const dao::DaoError&) {
        return sent_; // a text its check read as one SELECT reads so here too
    }
}

Query& Query::setKind(Kind kind) {
    kind_ = kind;
    return *this;
}

Query& Query::select(QString columns) {
    columns_ = std::move(columns);
    return *this;
}

Query& Query::where(Condition condition) {
    terms_.push_back(Term{{std::move(condition)}, false, false});
    return *this;
}

Query& Query::whereAll(std::vector<Condition> conditions) {
    // An empty group would be written as "()", which is not a valid condition.
    if (!conditions.empty()) {
        terms_.push_back(Term{std::move(conditions), false, true});
    }
    return *this;
}

Query& Query::whereAny(std::vector<Condition> conditions) {
    if (!conditions.empty()) {
        terms_.push_back(Term{std::move(conditions), true, true});
    }
    return *this;
}

Query& Query::groupBy(QString columns) {
    groupBy_ = std::move(columns);
    return *this;
}

Query& Query::hideHiddenRecords(bool hide) {
    hideHidden_ = hide;
    return *this;
}

Query& Query::orderBy(Order order) {
    order_ = std::move(order);
    return *this;
}

Query& Query::setCodePage(int codePage) {
    codePage_ = codePage;
    return *this;
}

QString Query::sql() const {
    if (handedOver_) {
        QString sql = statement_;
        if (hideHidden_) {
            // The part goes into the statement's tree: every SELECT it
            // unites keeps hidden records out, whatever its text holds.
            sql = codepage::toQString(
                dao::RestrictSelect(codepage::fromQString(sql, codePage_),
                                    codepage::fromQString(hiddenRecordCondition(), codePage_),
                                    codePage_),
                codePage_);
        }
        if (!order_.isEmpty()) {
            // A sort of the hit list: the statement's own order gives way.
            sql = codepage::toQString(
                dao::ReorderSelect(codepage::fromQString(sql, codePage_),
                                   codepage::fromQString(order_.sql(), codePage_), codePage_),
                codePage_);
        }
        return sql;
    }
    QStringList terms;
    for (const Term& term : terms_) {
        QStringList conditions;
        for (const Condition& c : term.conditions) {
            conditions << c.sql(codePage_);
        }
        const QString joined =
            conditions.join(term.any ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
        terms << (term.group ? u'(' + joined + u')' : joined);
    }
    // With whereAny() of a and b followed by where() of c, this gives "(a OR b) AND c"; hiding
    // records then wraps it as "((a OR b) AND c)" before the hidden-record part is joined on.
    QString where = terms.join(QStringLiteral(" AND "));
    if (hideHidden_) {
        // The conditions stand in parentheses of their own (one group
        // already does), so the hidden-record part restricts all of them.
        if (terms_.size() > 1 || (terms_.size() == 1 && !terms_.front().group)) {
            where = u'(' + where + u')';
        }
        where = where.isEmpty() ? hiddenRecordCondition()
                                : where + QStringLiteral(" AND ") + hiddenRecordCondition();
    }
    QString sql = QStringLiteral("SELECT ") + columns_ + QStringLiteral(" FROM ") + table_;
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where;
    }
    if (!groupBy_.isEmpty()) {
        sql += QStringLiteral(" GROUP BY ") + groupBy_;
    }
    return sql + order_.sql();
}

} // namespace tvx::search
