#pragma once
// A search as a value: what it selects from which table, its conditions,
// whether it keeps hidden records out, and its order. The value writes its
// statement once (sql()); nothing cuts or splices a statement's text
// afterwards. The index, extended and full-text searches, the sort commands
// and DDE build one; the archive window runs it into the hit list.
//
// What the program writes itself (table, columns, select list, grouping) is
// the program's own text. What a user typed enters only as a Literal: a text
// becomes a quoted literal of the query language in the archive's code page
// (the database layer binds it as a parameter), a number stays a number, so
// no value can change what the statement does.
//
// The hidden-record part is a part of its own, joined with AND after the
// conditions, which stand in their own parentheses: no condition can
// widen what it keeps out.

#include "search/HitListOrder.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace tvx::search {

class Query;

// A value compared with a column.
class Literal {
  public:
    // Made from a text or a number where a condition takes one.
    Literal(QString text) : value_(std::move(text)) {}
    Literal(const char* text) : value_(QString::fromLatin1(text)) {}
    Literal(std::int64_t number) : value_(number) {}
    Literal(int number) : value_(static_cast<std::int64_t>(number)) {}
    // A number with a fraction (a day number with its time), written with
    // "." and 15 significant digits whatever the locale.
    Literal(double number) : value_(number) {}

    // The literal in the query language: a text quoted (quotes doubled) in
    // the code page, a number as digits.
    QString sql(int codePage) const;

  private:
    std::variant<QString, std::int64_t, double> value_;
};

// One condition on a column (or a column expression of the program's own).
class Condition {
  public:
    enum class Compare { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

    // LIKE with the engine's wildcards as the value holds them.
    static Condition like(QString column, Literal pattern);
    static Condition between(QString column, Literal from, Literal to);
    static Condition compare(QString column, Compare op, Literal value);
    // column IN (rows), rows selecting one column of another query.
    static Condition in(QString column, const Query& rows);

    QString sql(int codePage) const;

  private:
    enum class Kind { Like, Between, Compare, In };
    Condition(Kind kind, QString column) : kind_(kind), column_(std::move(column)) {}

    Kind kind_;
    QString column_;
    Compare compare_ = Compare::Equal;
    std::vector<Literal> values_;
    std::shared_ptr<const Query> rows_;
};

// The condition that keeps records whose note begins with "X" from users
// of level 60 (a record without a note is not hidden).
QString hiddenRecordCondition();
// The user level that sees no hidden record.
constexpr std::int16_t kHiddenRecordLevel = 60;

class Query {
  public:
    // Who made the query, which decides how the archive window runs it:
    // an index search (the hidden-record part and the sort order are the
    // window's), a full-text search (its own order, always the normal hit
    // list), an extended search (the window adds the sort order), a stored
    // query run as it stands (its own order and hidden-record part), every
    // record of table Search, and another program's query (DDE), checked
    // before it became one.
    enum class Kind { Index, FullText, Extended, Stored, ListAll, Client };

    explicit Query(Kind kind, QString table = QStringLiteral("Search"));
    // Every record of table Search.
    static Query listAll();
    // A whole SELECT handed over as text (another program's): a stored query
    // that runs as it stands, its own order included. Its hidden-record part
    // is joined to the statement read as one parsed SELECT, so no text in it
    // can escape the part (see sql()).
    static Query statement(QString select);
    // Another program's query: `checked` is the statement as its check
    // passed it, which reads table Search only through the view of the rows
    // `userLevel` may see (search/VisibleRows.h); `sent` the text as the
    // program sent it, which it reads back. Whoever runs it sets the view up
    // on the connection first (visibleRowsLevel()).
    static Query clientStatement(QString sent, QString checked, std::int16_t userLevel);

    Kind kind() const { return kind_; }
    Query& setKind(Kind kind);

    // The select list ("*" unless set).
    Query& select(QString columns);
    // Another condition, joined to the others with AND.
    Query& where(Condition condition);
    // Conditions joined with AND, or with OR, in one pair of parentheses,
    // joined to the others with AND. An empty list adds nothing.
    Query& whereAll(std::vector<Condition> conditions);
    Query& whereAny(std::vector<Condition> conditions);
    Query& groupBy(QString columns);
    // Keeps the records of level-60 users' hidden records out (or not).
    Query& hideHiddenRecords(bool hide = true);
    Query& orderBy(Order order);
    // The code page the literals are written in (1252 unless set).
    Query& setCodePage(int codePage);

    bool hidesHiddenRecords() const { return hideHidden_; }
    // The text another program sent (Client queries; empty otherwise).
    const QString& sentText() const { return sent_; }
    // The text another program sent with its order replaced by the list's
    // when the list is sorted another way (Client queries).
    QString clientText() const;
    // The user level whose visible-rows view the statement reads (Client
    // queries); none for a statement that reads its tables themselves.
    std::optional<std::int16_t> visibleRowsLevel() const { return visibleRowsLevel_; }
    const Order& order() const { return order_; }
    bool hasConditions() const { return !terms_.empty(); }

    // The whole statement. A statement handed over is read as one parsed
    // SELECT when it keeps hidden records out or is given another order
    // (which replaces its own), and raises the engine's numbered error
    // (dao::DaoError) when the text is not one.
    QString sql() const;

  private:
    struct Term {
        std::vector<Condition> conditions;
        bool any = false;   // joined with OR
        bool group = false; // in parentheses of its own
    };

    Kind kind_;
    QString table_;
    QString columns_ = QStringLiteral("*");
    std::vector<Term> terms_;
    QString groupBy_;
    bool hideHidden_ = false;
    Order order_;
    int codePage_ = 1252;
    bool handedOver_ = false; // statement_ is a SELECT handed over whole
    QString statement_;
    QString sent_;
    std::optional<std::int16_t> visibleRowsLevel_;
};

} // namespace tvx::search
