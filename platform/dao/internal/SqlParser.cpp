/*
 * Builds the statement tree by recursive descent over the token list. Each method takes the tokens
 * of its own construct and leaves pos_ on the first one it does not understand, so its caller
 * decides whether that token may follow. Expressions pass through one method per binding strength,
 * from orExpr down to primary. Nesting objects count the depth in depth_ along the way. A failure
 * at any point throws, and no partial tree comes back.
 */
#include "platform/dao/internal/SqlParser.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/DateLiteral.h"
#include "platform/dao/internal/SqlLexer.h"

#include <cctype>
#include <charconv>

namespace tvx::dao::internal {
namespace {

std::string upper(std::string s) {
    for (char& c : s) {
        // toupper needs a non-negative value, hence the cast for bytes above 0x7F.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

ExprPtr make(Expr::Kind kind, std::string text = {}) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->text = std::move(text);
    return e;
}

// The left operand becomes args[0] and the right one args[1]; walks over the tree depend on that
// order.
ExprPtr binary(std::string op, ExprPtr a, ExprPtr b) {
    auto e = make(Expr::Kind::Binary, std::move(op));
    e->args.push_back(std::move(a));
    e->args.push_back(std::move(b));
    return e;
}

// Words that end an expression or a name list and so never stand for a
// column or an alias.
bool isClauseWord(const Token& t) {
    // Token::is matches bare words alone, so a column with one of these names can still be written
    // in brackets, as in [Order].
    static const char* words[] = {
        "FROM",    "WHERE", "GROUP", "ORDER",  "HAVING", "UNION",  "INNER", "LEFT", "RIGHT", "JOIN",
        "ON",      "AS",    "SET",   "VALUES", "AND",    "OR",     "NOT",   "ASC",  "DESC",  "LIKE",
        "BETWEEN", "IN",    "IS",    "XOR",    "MOD",    "SELECT", "INTO",  "BY",   "OUTER"};
    for (const char* w : words) {
        if (t.is(w)) {
            return true;
        }
    }
    return false;
}

// How deep a statement may nest: brackets, sub-selects, NOTs and signs, and
// operators chained one after another (each makes the tree one level
// deeper). Real queries stay far below it, and SQLite parses nothing much
// deeper; the bound keeps the parser's recursion and every later walk over
// the tree inside a small stack (a quarter megabyte), however deep a
// statement handed over by another program goes.
constexpr int kMaxNesting = 100;

class Parser {
  public:
    // The statement is split here already, so an unterminated text or a stray character throws
    // from the constructor, with the lexer's own error and not errorNumber.
    Parser(std::string_view sql, int errorNumber)
        : sql_(sql), tokens_(tokenize(sql)), error_(errorNumber) {}

    // The first word picks the kind of statement. One closing semicolon is allowed, and anything
    // left after it is an error, so two statements in one text are refused.
    SqlStatement statement() {
        SqlStatement st;
        if (peek().is("SELECT")) {
            st.kind = SqlStatement::Kind::Select;
            st.select = select();
        } else if (peek().isOp("(")) {
            st.kind = SqlStatement::Kind::Select;
            st.select = select();
        } else if (accept("UPDATE")) {
            st.kind = SqlStatement::Kind::Update;
            st.table = name();
            expect("SET");
            do {
                Assignment a;
                // The column is read by columnRef because expression() would take the equals sign
                // as a comparison. In SET a = b = 3 the first sign assigns, and the value is the
                // comparison b = 3.
                a.column = columnRef();
                expectOp("=");
                a.value = expression();
                st.assignments.push_back(std::move(a));
            } while (acceptOp(","));
            if (accept("WHERE")) {
                st.where = expression();
            }
        } else if (accept("DELETE")) {
            st.kind = SqlStatement::Kind::Delete;
            // Takes DELETE * FROM T, DELETE T.* FROM T and plain DELETE FROM T. A name in front of
            // the star is read and dropped; the table comes from FROM.
            if (acceptOp("*")) {
            } else if (!peek().is("FROM")) {
                name(); // DELETE Table.* FROM Table
                expectOp(".");
                expectOp("*");
            }
            expect("FROM");
            st.table = name();
            if (accept("WHERE")) {
                st.where = expression();
            }
        } else if (accept("INSERT")) {
            st.kind = SqlStatement::Kind::Insert;
            expect("INTO");
            st.table = name();
            // Without a column list, columns stays empty.
            if (acceptOp("(")) {
                do {
                    st.columns.push_back(name());
                } while (acceptOp(","));
                expectOp(")");
            }
            if (accept("VALUES")) {
                expectOp("(");
                do {
                    st.values.push_back(expression());
                } while (acceptOp(","));
                expectOp(")");
            } else {
                // Whatever is not VALUES has to be a query; select() fails if it is not.
                st.select = select();
            }
        } else {
            throwJet(JetError::InvalidSqlStatement);
        }
        acceptOp(";");
        if (peek().kind != Token::Kind::End) {
            fail();
        }
        return st;
    }

    // Reads one expression that must fill the whole text, with no semicolon allowed.
    ExprPtr lone() {
        ExprPtr e = expression();
        if (peek().kind != Token::Kind::End) {
            fail();
        }
        return e;
    }

  private:
    // Takes levels of the nesting budget and gives them back when it goes
    // out of scope; past the bound the statement is too complex.
    class Nesting {
      public:
        // A chain guard starts with 0 levels and takes one through deeper() for each operator. It
        // holds them until the method returns, since every operator puts the earlier ones a level
        // further down in the tree.
        explicit Nesting(Parser& parser, int levels = 1) : parser_(parser) {
            for (int i = 0; i < levels; ++i) {
                deeper();
            }
        }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        ~Nesting() { parser_.depth_ -= taken_; }
        void deeper() {
            // Tested before either counter moves, so taken_ matches what was really taken and the
            // destructor gives back exactly that.
            if (parser_.depth_ >= kMaxNesting) {
                throwJet(JetError::QueryTooComplex);
            }
            ++parser_.depth_;
            ++taken_;
        }

      private:
        Parser& parser_;
        int taken_ = 0;
    };

    const Token& peek(std::size_t ahead = 0) const {
        // Looking past the end yields the End token. The reference stays valid after next(),
        // because tokens_ does not change once it is built.
        std::size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
        return tokens_[i];
    }
    // Returns a copy and stays put on the End token, so reading on at the end does no harm.
    Token next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    bool accept(std::string_view kw) {
        if (peek().is(kw)) {
            // A match is a Name token and so cannot be the closing End token; pos_ stays within
            // the list. Without a match nothing is consumed, so callers can try one word after
            // another.
            ++pos_;
            return true;
        }
        return false;
    }
    bool acceptOp(std::string_view op) {
        if (peek().isOp(op)) {
            ++pos_;
            return true;
        }
        return false;
    }
    void expect(std::string_view kw) {
        if (!accept(kw)) {
            fail();
        }
    }
    void expectOp(std::string_view op) {
        if (!acceptOp(op)) {
            fail();
        }
    }
    [[noreturn]] void fail() const {
        // A criteria error carries no text; with another number the whole statement goes along.
        if (error_ == JetError::SyntaxErrorInCriteria) {
            throwJet(error_);
        }
        throwJet(error_, std::string(sql_));
    }

    // The row count of TOP: digits only, and no more than a row count can
    // be (a statement from another program may carry any number).
    long long topCount(const std::string& digits) const {
        long long value = 0;
        // from_chars stops at the first character that is no digit, so 10.5 leaves end short of
        // the text and fails as a syntax error, while twenty nines are out of range and report an
        // overflow.
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec == std::errc::result_out_of_range) {
            throwJet(JetError::NumericOverflow);
        }
        if (ec != std::errc() || end != digits.data() + digits.size()) {
            fail();
        }
        return value;
    }

    std::string name() {
        const Token& t = peek();
        // Bracketed text is taken whatever it says; a bare word must not be a clause word.
        if (t.kind == Token::Kind::Bracketed || (t.kind == Token::Kind::Name && !isClauseWord(t))) {
            return next().text;
        }
        fail();
    }

    ExprPtr columnRef() {
        std::string first = name();
        auto e = make(Expr::Kind::Column, first);
        // The first name counts as the column until a point or exclamation mark shows it was the
        // table: T!A becomes qualifier T and text A.
        if (acceptOp(".") || acceptOp("!")) {
            e->qualifier = first;
            e->text = name();
        }
        return e;
    }

    std::unique_ptr<SelectStmt> select() {
        Nesting nesting(*this);
        // Brackets around a whole query leave no trace in the tree, but each pair costs a nesting
        // level because select() calls itself.
        if (acceptOp("(")) {
            auto s = select();
            expectOp(")");
            return s;
        }
        expect("SELECT");
        auto s = std::make_unique<SelectStmt>();
        if (accept("DISTINCT")) {
            s->distinct = true;
        } else if (accept("DISTINCTROW")) {
            s->distinctRow = true;
        } else {
            // ALL is the default, so it is accepted and forgotten.
            accept("ALL");
        }
        if (accept("TOP")) {
            if (peek().kind != Token::Kind::Number) {
                fail();
            }
            s->top = topCount(next().text);
            s->topPercent = accept("PERCENT");
        }
        do {
            SelectItem item;
            // A bare star is caught here, since expression() would not accept it; T.* comes back
            // from qualifiedName().
            if (acceptOp("*")) {
                item.expr = make(Expr::Kind::Star);
            } else {
                item.expr = expression();
            }
            if (accept("AS")) {
                item.alias = name();
            }
            s->items.push_back(std::move(item));
        } while (acceptOp(","));
        if (accept("FROM")) {
            do {
                // Sources parted by commas become separate entries, while a run of joins forms one
                // entry holding a tree.
                s->from.push_back(joinedSource());
            } while (acceptOp(","));
        }
        if (accept("WHERE")) {
            s->where = expression();
        }
        if (accept("GROUP")) {
            expect("BY");
            do {
                s->groupBy.push_back(expression());
            } while (acceptOp(","));
        }
        if (accept("HAVING")) {
            s->having = expression();
        }
        if (accept("UNION")) {
            // unionAll sits on the left query and tells how it joins the next one. In A UNION B
            // UNION C, A points to B and B to C.
            s->unionAll = accept("ALL");
            s->unionNext = select();
            // Returns before ORDER BY is looked for, so an ORDER BY written after a union is read
            // by the last query in the chain and stored there.
            return s;
        }
        if (accept("ORDER")) {
            expect("BY");
            do {
                OrderTerm term;
                term.expr = expression();
                if (accept("DESC")) {
                    term.descending = true;
                } else {
                    accept("ASC");
                }
                s->orderBy.push_back(std::move(term));
            } while (acceptOp(","));
        }
        return s;
    }

    // Joins lean to the left: A INNER JOIN B ON x LEFT JOIN C ON y becomes a LEFT node whose left
    // side is the join of A and B and whose right side is C.
    std::unique_ptr<FromItem> joinedSource() {
        auto left = source();
        Nesting chain(*this, 0);
        for (;;) {
            std::string type;
            if (accept("INNER")) {
                type = "INNER";
            } else if (accept("LEFT")) {
                type = "LEFT";
                accept("OUTER");
            } else if (accept("RIGHT")) {
                type = "RIGHT";
                accept("OUTER");
            } else {
                return left;
            }
            expect("JOIN");
            chain.deeper();
            auto join = std::make_unique<FromItem>();
            join->kind = FromItem::Kind::Join;
            join->joinType = type;
            join->left = std::move(left);
            // The right side is a single source, so a join on that side has to stand in brackets.
            join->right = source();
            expect("ON");
            join->on = expression();
            left = std::move(join);
        }
    }

    std::unique_ptr<FromItem> source() {
        Nesting nesting(*this);
        if (acceptOp("(")) {
            // A bracket holds either a sub-query or a group of joins, told apart by the word
            // SELECT. The group is returned as it is, without a node of its own.
            if (peek().is("SELECT")) {
                auto item = std::make_unique<FromItem>();
                item->kind = FromItem::Kind::Subquery;
                item->subquery = select();
                expectOp(")");
                // AS may be left out, but the sub-query must have an alias, as name() fails
                // without one.
                accept("AS");
                item->alias = name();
                return item;
            }
            auto inner = joinedSource();
            expectOp(")");
            return inner;
        }
        auto item = std::make_unique<FromItem>();
        item->name = name();
        if (accept("AS")) {
            item->alias = name();
        } else if (peek().kind == Token::Kind::Bracketed ||
                   (peek().kind == Token::Kind::Name && !isClauseWord(peek()))) {
            // An alias without AS must not be a clause word, or Orders WHERE would name the table
            // WHERE.
            item->alias = name();
        }
        return item;
    }

    // Expressions, loosest binding first.
    ExprPtr expression() {
        // Each bracketed expression, list member and function argument comes through here, so this
        // one level bounds that recursion.
        Nesting nesting(*this);
        return orExpr();
    }

    ExprPtr orExpr() {
        ExprPtr e = andExpr();
        Nesting chain(*this, 0);
        while (accept("OR")) {
            chain.deeper();
            // The result becomes the left operand of the next OR, so a OR b OR c is (a OR b) OR c.
            // The other chained operators group the same way.
            e = binary("OR", std::move(e), andExpr());
        }
        return e;
    }

    ExprPtr andExpr() {
        ExprPtr e = notExpr();
        Nesting chain(*this, 0);
        while (accept("AND")) {
            chain.deeper();
            e = binary("AND", std::move(e), notExpr());
        }
        return e;
    }

    ExprPtr notExpr() {
        // NOT binds more loosely than a comparison: NOT a = 1 negates the whole of a = 1. It calls
        // itself without passing expression(), so it takes its own level.
        if (accept("NOT")) {
            Nesting nesting(*this);
            auto e = make(Expr::Kind::Unary, "NOT");
            e->args.push_back(notExpr());
            return e;
        }
        return comparison();
    }

    // Runs in a loop because a finished test can itself be compared: a = b = c becomes (a = b) =
    // c.
    ExprPtr comparison() {
        ExprPtr e = concat();
        Nesting chain(*this, 0);
        for (;;) {
            const Token& t = peek();
            if (t.kind == Token::Kind::Op && (t.text == "=" || t.text == "<>" || t.text == "<" ||
                                              t.text == ">" || t.text == "<=" || t.text == ">=")) {
                std::string op = next().text;
                chain.deeper();
                e = binary(op, std::move(e), concat());
                continue;
            }
            bool negated = false;
            // The word after NOT is checked before NOT is taken; otherwise NOT is left for the
            // caller to judge.
            if (t.is("NOT") && (peek(1).is("LIKE") || peek(1).is("BETWEEN") || peek(1).is("IN"))) {
                negated = true;
                next();
            }
            if (accept("LIKE")) {
                auto like = make(Expr::Kind::Like);
                like->negated = negated;
                like->args.push_back(std::move(e));
                like->args.push_back(concat());
                e = std::move(like);
            } else if (accept("BETWEEN")) {
                auto between = make(Expr::Kind::Between);
                between->negated = negated;
                between->args.push_back(std::move(e));
                // The bounds are read by concat(), which stops at AND. In x BETWEEN 1 AND 5 AND y
                // the first AND parts the bounds and the second goes back to andExpr(). The args
                // are the value, the lower and the upper bound.
                between->args.push_back(concat());
                expect("AND");
                between->args.push_back(concat());
                e = std::move(between);
            } else if (accept("IN")) {
                auto in = make(Expr::Kind::In);
                in->negated = negated;
                // args[0] is the tested value and the list members follow it; with a sub-query
                // args holds just the value. An empty list fails in expression().
                in->args.push_back(std::move(e));
                expectOp("(");
                if (peek().is("SELECT")) {
                    in->subquery = select();
                } else {
                    do {
                        in->args.push_back(expression());
                    } while (acceptOp(","));
                }
                expectOp(")");
                e = std::move(in);
            } else if (accept("IS")) {
                auto isNull = make(Expr::Kind::IsNull);
                // NULL must follow IS or IS NOT; other words fail.
                isNull->negated = accept("NOT");
                expect("NULL");
                isNull->args.push_back(std::move(e));
                e = std::move(isNull);
            } else {
                return e;
            }
            // Counts the level for LIKE, BETWEEN, IN and IS NULL; the comparison signs have taken
            // theirs above and skip this line.
            chain.deeper();
        }
    }

    // Joining texts binds more loosely than adding: a & 1 + 2 joins a with 3.
    ExprPtr concat() {
        ExprPtr e = additive();
        Nesting chain(*this, 0);
        while (acceptOp("&")) {
            chain.deeper();
            e = binary("&", std::move(e), additive());
        }
        return e;
    }

    ExprPtr additive() {
        ExprPtr e = multiplicative();
        Nesting chain(*this, 0);
        while (peek().isOp("+") || peek().isOp("-")) {
            chain.deeper();
            std::string op = next().text;
            // Grouping to the left matters for the minus: 10 - 4 - 3 is (10 - 4) - 3 = 3.
            e = binary(op, std::move(e), multiplicative());
        }
        return e;
    }

    ExprPtr multiplicative() {
        ExprPtr e = integerDivision();
        Nesting chain(*this, 0);
        while (peek().isOp("*") || peek().isOp("/")) {
            chain.deeper();
            std::string op = next().text;
            e = binary(op, std::move(e), integerDivision());
        }
        return e;
    }

    ExprPtr integerDivision() {
        ExprPtr e = modulo();
        Nesting chain(*this, 0);
        while (acceptOp("\\")) {
            chain.deeper();
            e = binary("\\", std::move(e), modulo());
        }
        return e;
    }

    ExprPtr modulo() {
        ExprPtr e = unary();
        Nesting chain(*this, 0);
        while (accept("MOD")) {
            chain.deeper();
            e = binary("MOD", std::move(e), unary());
        }
        return e;
    }

    ExprPtr unary() {
        // A sign binds more loosely than the power, so -2 ^ 2 is -(2 ^ 2) = -4. Repeated signs
        // recurse here and take a level each.
        if (peek().isOp("-") || peek().isOp("+")) {
            Nesting nesting(*this);
            auto e = make(Expr::Kind::Unary, next().text);
            e->args.push_back(unary());
            return e;
        }
        return power();
    }

    ExprPtr power() {
        ExprPtr e = primary();
        Nesting chain(*this, 0);
        while (acceptOp("^")) {
            chain.deeper();
            // Powers group to the left as well: 2 ^ 3 ^ 2 is 8 ^ 2 = 64.
            e = binary("^", std::move(e), primary());
        }
        return e;
    }

    ExprPtr primary() {
        // t keeps naming this token even after next() or accept() has moved on.
        const Token& t = peek();
        switch (t.kind) {
        case Token::Kind::String:
            return make(Expr::Kind::String, next().text);
        case Token::Kind::Number: {
            std::string text = next().text;
            bool real = text.find_first_of(".eE") != std::string::npos;
            // Eighteen digits fit a 64-bit integer whatever they are, but nineteen may not, so
            // longer numbers are treated as real.
            if (!real && text.size() > 18) {
                real = true;
            }
            return make(real ? Expr::Kind::Real : Expr::Kind::Integer, text);
        }
        case Token::Kind::Date: {
            std::string text = next().text;
            // A date that cannot be read is a syntax error. The node keeps the text as written
            // beside the day number.
            auto day = parseDateLiteral(text);
            if (!day) {
                fail();
            }
            auto e = make(Expr::Kind::Date, text);
            e->number = *day;
            return e;
        }
        case Token::Kind::Op:
            if (acceptOp("(")) {
                if (peek().is("SELECT")) {
                    auto e = make(Expr::Kind::Subquery);
                    e->subquery = select();
                    expectOp(")");
                    return e;
                }
                // Brackets make no node; the grouping shows in the shape of the tree alone.
                ExprPtr inner = expression();
                expectOp(")");
                return inner;
            }
            fail();
        case Token::Kind::Bracketed:
            return qualifiedName();
        case Token::Kind::Name:
            // NULL, TRUE and FALSE have their meaning as bare words; in brackets they are column
            // names.
            if (accept("NULL")) {
                return make(Expr::Kind::Null);
            }
            if (t.is("TRUE") || t.is("FALSE")) {
                auto e = make(Expr::Kind::Boolean);
                e->number = next().is("TRUE") ? -1 : 0;
                return e;
            }
            if (accept("EXISTS")) {
                expectOp("(");
                auto e = make(Expr::Kind::Exists);
                e->subquery = select();
                expectOp(")");
                return e;
            }
            // Tested before the clause words, because LEFT and RIGHT are on that list and yet are
            // functions when a bracket follows. The four words excluded here can stand before a
            // bracket without being calls.
            if (peek(1).isOp("(") && !t.is("IN") && !t.is("AND") && !t.is("OR") && !t.is("NOT")) {
                std::string fname = upper(next().text);
                // Left$ and Left end up as the same function name, LEFT.
                if (!fname.empty() && fname.back() == '$') {
                    fname.pop_back();
                }
                // Skips the opening bracket that was seen by looking ahead.
                next();
                auto e = make(Expr::Kind::Function, fname);
                if (!acceptOp(")")) {
                    do {
                        // A star as an argument, as in Count(*), has no meaning to expression()
                        // and is taken here.
                        if (acceptOp("*")) {
                            e->args.push_back(make(Expr::Kind::Star));
                        } else {
                            e->args.push_back(expression());
                        }
                    } while (acceptOp(","));
                    expectOp(")");
                }
                return e;
            }
            if (isClauseWord(t)) {
                fail();
            }
            return qualifiedName();
        case Token::Kind::End:
            fail();
        }
        fail();
    }

    // The callers have already checked the first token, so it is taken unchecked. Unlike
    // columnRef() this also accepts a star after the point: T.* becomes a Star with qualifier T.
    ExprPtr qualifiedName() {
        std::string first = next().text;
        if (peek().isOp(".") || peek().isOp("!")) {
            next();
            if (acceptOp("*")) {
                auto e = make(Expr::Kind::Star);
                e->qualifier = first;
                return e;
            }
            auto e = make(Expr::Kind::Column, name());
            e->qualifier = first;
            return e;
        }
        return make(Expr::Kind::Column, first);
    }

    // A view, not a copy, kept for error messages; the caller's text must outlive the parser.
    std::string_view sql_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    int error_;
    // Levels held by the Nesting objects now alive; it is back at 0 when a parse ends.
    int depth_ = 0;
};

} // namespace

SqlStatement parseStatement(std::string_view sql) {
    return Parser(sql, JetError::SyntaxErrorInExpression).statement();
}

ExprPtr parseExpression(std::string_view sql) {
    // Takes an expression with no statement around it; errors the parser itself raises use the
    // criteria number and leave out the text.
    return Parser(sql, JetError::SyntaxErrorInCriteria).lone();
}

} // namespace tvx::dao::internal
