/*
 * Parses one statement or criterion into a tree and writes the tree out again as SQLite SQL, with
 * its text literals set aside as numbered parameters. The three entry points at the end run inside
 * asEngineError and give the tree to an Emitter made for that one call. The Emitter recurses
 * through select, from and expr. Its select puts the tables in scope and the row order on two
 * stacks before it writes any expression, because like reads both to decide whether a range can
 * stand beside the pattern. A SELECT that meets the paging conditions is also returned in parts.
 */
#include "platform/dao/internal/Translator.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/Collation.h"
#include "platform/dao/internal/LikePattern.h"
#include "platform/dao/internal/Schema.h"
#include "platform/dao/internal/SqlParser.h"

#include <charconv>
#include <optional>

namespace tvx::dao::internal {
namespace {

// The leading space lets this be appended straight to a finished expression. Parameters and
// function results have no collation of their own in SQLite, so it has to be written out.
const std::string kCollate = std::string(" COLLATE ") + kCollationName;

std::string number(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, end);
    // Without a point or exponent SQLite would read an integer, and dividing two integers drops
    // the fraction. So 36526 becomes "36526.0".
    if (s.find_first_of(".e") == std::string::npos) {
        s += ".0";
    }
    return s;
}

bool isAggregate(const std::string& f) {
    return f == "SUM" || f == "COUNT" || f == "AVG" || f == "MIN" || f == "MAX" || f == "STDEV" ||
           f == "VAR";
}

// Searches the whole argument tree, so SUM(Pages) + 1 counts as an aggregate. A subquery hangs on
// its own member and is not entered: an aggregate in there does not collapse the rows of the
// statement around it.
bool hasAggregate(const Expr& e) {
    if (e.kind == Expr::Kind::Function && isAggregate(e.text)) {
        return true;
    }
    for (const auto& a : e.args) {
        if (a && hasAggregate(*a)) {
            return true;
        }
    }
    return false;
}

struct ScopeTable {
    std::string reference; // alias or name, as the statement writes it
    const TableInfo* info = nullptr;
};

// Unless literals are inlined, each text literal takes the next number and its value is appended
// to params in the same step. The numbers are explicit ("?3"), so a finished piece of SQL can
// appear twice, as in like(), or be reused in PagedQuery. An instance serves one translation,
// since an exception leaves its stacks unpopped.
class Emitter {
  public:
    Emitter(SchemaCache* schema, std::vector<BoundParam>& params, int firstParam)
        : schema_(schema), params_(params), nextParam_(firstParam) {}

    std::string select(const SelectStmt& s, PagedQuery* paged = nullptr) {
        scopes_.emplace_back();
        for (const auto& f : s.from) {
            collectScope(*f);
        }
        bool orderByPosition = false;
        for (const auto& t : s.orderBy) {
            // ORDER BY 2 names an output column by position. Taken out of the ORDER BY, the 2
            // would be just a number, so such a statement is not paged.
            orderByPosition = orderByPosition || t.expr->kind == Expr::Kind::Integer;
        }
        bool aggregate = false;
        for (const auto& item : s.items) {
            aggregate = aggregate || hasAggregate(*item.expr);
        }
        // A cursor reads one plain table page by page in the statement's
        // order, or in the row order when the statement gives none.
        std::optional<ScopeTable> pagedTable;
        // Paging needs each result row to stand for one row of one stored table. DISTINCT, GROUP
        // BY, aggregates and UNION merge or mix rows, TOP cuts them off, and a view or a table
        // without rowid has no row number to continue from.
        if (paged != nullptr && s.from.size() == 1 && s.from[0]->kind == FromItem::Kind::Table &&
            !s.distinct && !s.top && s.groupBy.empty() && !s.having && !s.unionNext &&
            !orderByPosition && !aggregate) {
            const ScopeTable& table = scopes_.back().front();
            if (table.info != nullptr && !table.info->isView && table.info->hasRowid) {
                pagedTable = table;
            }
        }
        // Has to be on the stack before the select list and WHERE are written, since a LIKE in
        // them reads the top entry. A paged table without ORDER BY is entered as ordered with no
        // first term.
        orders_.push_back({!s.orderBy.empty() || pagedTable.has_value(),
                           s.orderBy.empty() ? nullptr : s.orderBy.front().expr.get()});
        std::string out = "SELECT ";
        if (s.distinct) {
            out += "DISTINCT ";
        }
        // Items, source and WHERE are kept as separate strings because PagedQuery gets them too.
        // Writing them a second time would number their literals again.
        std::string items;
        for (std::size_t i = 0; i < s.items.size(); ++i) {
            if (i > 0) {
                items += ", ";
            }
            items += expr(*s.items[i].expr);
            if (!s.items[i].alias.empty()) {
                items += " AS " + quoteName(s.items[i].alias);
            }
        }
        out += items;
        std::string source;
        for (std::size_t i = 0; i < s.from.size(); ++i) {
            source += (i > 0 ? ", " : "") + from(*s.from[i]);
        }
        if (!source.empty()) {
            out += " FROM " + source;
        }
        std::string where;
        if (s.where) {
            where = expr(*s.where);
            out += " WHERE " + where;
        }
        if (!s.groupBy.empty()) {
            out += " GROUP BY ";
            for (std::size_t i = 0; i < s.groupBy.size(); ++i) {
                out += (i > 0 ? ", " : "") + expr(*s.groupBy[i]);
            }
        }
        if (s.having) {
            out += " HAVING " + expr(*s.having);
        }
        if (s.unionNext) {
            // The next SELECT is written whole, with its own scope and without paging, ahead of
            // this one's ORDER BY. The order then stands at the end, where SQLite applies it to
            // the whole union.
            out += s.unionAll ? " UNION ALL " : " UNION ";
            out += select(*s.unionNext);
        }
        std::vector<PagedQuery::Term> order;
        if (!s.orderBy.empty()) {
            out += " ORDER BY ";
            for (std::size_t i = 0; i < s.orderBy.size(); ++i) {
                const auto& t = s.orderBy[i];
                std::string term = expr(*t.expr);
                out += (i > 0 ? ", " : "") + term + (t.descending ? " DESC" : "");
                order.push_back({term, t.descending});
            }
        }
        // LIMIT goes behind the ORDER BY, so the rows are cut after sorting: TOP 10 becomes "
        // LIMIT 10". PERCENT would need the number of rows first and is refused.
        if (s.top) {
            if (s.topPercent) {
                throw DaoError(3000, "TOP ... PERCENT is not supported.");
            }
            out += " LIMIT " + std::to_string(*s.top);
        }
        if (pagedTable) {
            const ScopeTable& table = *pagedTable;
            // A table name that is not empty tells translateUnguarded that the parts were filled
            // in.
            paged->table = table.info->name;
            paged->source = source;
            // Once a table has an alias, SQLite knows it by that alone, so the rowid is qualified
            // with the reference and not with the real name.
            paged->rowid = quoteName(table.reference) + ".rowid";
            paged->items = items;
            paged->where = where;
            paged->order = order;
            if (!s.orderBy.empty()) {
                const Expr& last = *s.orderBy.back().expr;
                const ColumnInfo* key = table.info->rowidColumn();
                // True when the last term is the rowid column, or rowid itself, ascending. With
                // Connect as that column, ORDER BY Field1, Connect qualifies and ORDER BY Field1,
                // Connect DESC does not. Without an ORDER BY the flag stays false.
                paged->orderIsUnique = last.kind == Expr::Kind::Column &&
                                       !s.orderBy.back().descending &&
                                       ((key != nullptr && sameName(key->name, last.text)) ||
                                        sameName(last.text, "rowid"));
            }
        }
        orders_.pop_back();
        scopes_.pop_back();
        return out;
    }

    // Operators come back in parentheses, so the grouping of the tree holds whatever precedence
    // SQLite gives them. A new operator kind has to keep to this.
    std::string expr(const Expr& e) {
        switch (e.kind) {
        case Expr::Kind::Null:
            return "NULL";
        case Expr::Kind::Integer:
        case Expr::Kind::Real:
            return e.text;
        case Expr::Kind::Boolean:
            return e.number != 0 ? "-1" : "0";
        case Expr::Kind::Date:
            return number(e.number);
        case Expr::Kind::String:
            return textParam(e.text) + kCollate;
        case Expr::Kind::Column:
            return column(e);
        case Expr::Kind::Star:
            return e.qualifier.empty() ? "*" : quoteName(e.qualifier) + ".*";
        case Expr::Kind::Function:
            return function(e);
        case Expr::Kind::Unary:
            if (e.text == "NOT") {
                return "(NOT " + expr(*e.args[0]) + ")";
            }
            // The operand of a nested sign is already in parentheses: two minus signs over 5 give
            // (-(-5)) and not --5, which SQLite would take for a comment.
            return "(" + e.text + expr(*e.args[0]) + ")";
        case Expr::Kind::Binary:
            return binary(e);
        case Expr::Kind::Like:
            return like(e);
        case Expr::Kind::Between:
            return "(" + expr(*e.args[0]) + (e.negated ? " NOT" : "") + " BETWEEN " +
                   expr(*e.args[1]) + " AND " + expr(*e.args[2]) + ")";
        case Expr::Kind::In: {
            std::string out = "(" + expr(*e.args[0]) + (e.negated ? " NOT IN (" : " IN (");
            if (e.subquery) {
                out += select(*e.subquery);
            } else {
                for (std::size_t i = 1; i < e.args.size(); ++i) {
                    out += (i > 1 ? ", " : "") + expr(*e.args[i]);
                }
            }
            return out + "))";
        }
        case Expr::Kind::IsNull:
            return "(" + expr(*e.args[0]) + (e.negated ? " IS NOT NULL)" : " IS NULL)");
        case Expr::Kind::Exists:
            return "(EXISTS (" + select(*e.subquery) + "))";
        case Expr::Kind::Subquery:
            return "(" + select(*e.subquery) + ")";
        }
        return "NULL";
    }

    // Column references of UPDATE and DELETE resolve against their table.
    void pushTable(SchemaCache& schema, const std::string& name) {
        // The scope holds the name as the statement writes it, so that qualifiers match, and it
        // stays for the Emitter's life. No row order is pushed, so a LIKE in the WHERE of an
        // UPDATE or DELETE may get its range.
        scopes_.push_back({ScopeTable{name, schema.find(name)}});
    }

  private:
    // Flattens a join tree into one scope, left side first. A subquery in FROM is entered without
    // table information, so its columns do not resolve.
    void collectScope(const FromItem& f) {
        if (f.kind == FromItem::Kind::Join) {
            collectScope(*f.left);
            collectScope(*f.right);
            return;
        }
        ScopeTable t;
        t.reference = f.alias.empty() ? f.name : f.alias;
        if (f.kind == FromItem::Kind::Table && schema_ != nullptr) {
            t.info = schema_->find(f.name);
        }
        scopes_.back().push_back(t);
    }

    std::string from(const FromItem& f) {
        switch (f.kind) {
        case FromItem::Kind::Table: {
            std::string name = f.name;
            if (schema_ != nullptr) {
                if (const TableInfo* info = schema_->find(f.name)) {
                    name = info->name;
                }
            }
            return quoteName(name) + (f.alias.empty() ? "" : " AS " + quoteName(f.alias));
        }
        case FromItem::Kind::Subquery:
            return "(" + select(*f.subquery) + ") AS " + quoteName(f.alias);
        case FromItem::Kind::Join:
            return "(" + from(*f.left) + " " + f.joinType + " JOIN " + from(*f.right) + " ON " +
                   expr(*f.on) + ")";
        }
        return {};
    }

    std::string textParam(const std::string& value) {
        if (inlineLiterals_) {
            std::string quoted = "'";
            for (const char c : value) {
                // A quote inside the value is doubled, so the literal ends where the value does:
                // O'Brien becomes 'O''Brien'.
                quoted += c;
                if (c == '\'') {
                    quoted += '\'';
                }
            }
            return quoted + "'";
        }
        BoundParam p;
        p.kind = BoundParam::Kind::Text;
        p.text = value;
        params_.push_back(std::move(p));
        // C++ leaves open which operand of + is evaluated first, so in "a = 'x' AND b = 'y'"
        // either literal may be numbered first. The number returned here still belongs to the
        // value just pushed.
        return "?" + std::to_string(nextParam_++);
    }

    std::string column(const Expr& e) {
        if (e.qualifier.empty()) {
            return quoteName(e.text);
        }
        return quoteName(e.qualifier) + "." + quoteName(e.text);
    }

    // The column a reference names, when it is a column of a table of the
    // statement.
    const ColumnInfo* resolve(const Expr& e) const {
        if (e.kind != Expr::Kind::Column || scopes_.empty()) {
            return nullptr;
        }
        const ColumnInfo* found = nullptr;
        // Goes from the innermost statement outwards, so a name in a correlated subquery finds its
        // own tables first. An outer scope is tried just when the inner ones have no match.
        for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope) {
            for (const ScopeTable& t : *scope) {
                if (t.info == nullptr) {
                    continue;
                }
                if (!e.qualifier.empty() && !sameName(e.qualifier, t.reference)) {
                    continue;
                }
                if (const ColumnInfo* c = t.info->column(e.text)) {
                    if (found != nullptr) {
                        return nullptr; // ambiguous: leave it to SQLite
                    }
                    found = c;
                }
            }
            if (found != nullptr) {
                return found;
            }
        }
        return found;
    }

    static bool isNullLiteral(const Expr& e) { return e.kind == Expr::Kind::Null; }

    // Whether a range on `column` fits how the innermost statement delivers
    // its rows: always when they come in no order, or ordered by that column
    // (its index gives the rows in order, and only those that can match);
    // never when they come in another order. Then the range would make
    // SQLite take the rows from the column's index and sort them all, where
    // reading in the order asked and filtering stops after the first rows
    // a page needs; with the pattern alone SQLite chooses that itself.
    bool rangeFitsOrder(const ColumnInfo* column) const {
        if (orders_.empty() || !orders_.back().ordered) {
            return true;
        }
        const Expr* first = orders_.back().first;
        // This compares addresses, so both columns must come from the same schema entry. An ORDER
        // BY on an expression resolves to null and does not fit, and neither does the row order of
        // a paged table.
        return first != nullptr && resolve(*first) == column;
    }

    std::string binary(const Expr& e) {
        const std::string& op = e.text;
        const Expr& a = *e.args[0];
        const Expr& b = *e.args[1];
        if (op == "=" || op == "<>") {
            // "Note = Null" asks whether the field is empty; a comparison
            // with Null would never hold.
            if (isNullLiteral(b) || isNullLiteral(a)) {
                // With Null on both sides the left one is taken: Null = Null becomes (NULL IS
                // NULL), which holds. Other operators, such as <, are written with the Null as it
                // stands.
                const Expr& other = isNullLiteral(b) ? a : b;
                return "(" + expr(other) + (op == "=" ? " IS NULL)" : " IS NOT NULL)");
            }
        }
        if (op == "&") {
            return "tvx_cat(" + expr(a) + ", " + expr(b) + ")" + kCollate;
        }
        if (op == "\\") {
            // SQLite's / drops the fraction just when both operands are integers, so each side is
            // converted before the division.
            return "(tvx_clng(" + expr(a) + ") / tvx_clng(" + expr(b) + "))";
        }
        if (op == "MOD") {
            return "(tvx_clng(" + expr(a) + ") % tvx_clng(" + expr(b) + "))";
        }
        if (op == "^") {
            return "tvx_pow(" + expr(a) + ", " + expr(b) + ")";
        }
        return "(" + expr(a) + " " + op + " " + expr(b) + ")";
    }

    // The plain tvx_like call is right for any pattern and is the fallback wherever a range would
    // be wrong or of no use. The call takes the pattern first and the value second.
    std::string like(const Expr& e) {
        const Expr& value = *e.args[0];
        const Expr& pattern = *e.args[1];
        std::string valueSql = expr(value);
        // Such a pattern gets its value when the statement runs, so it can be neither checked nor
        // turned into a range here.
        if (pattern.kind != Expr::Kind::String) {
            std::string call = "tvx_like(" + expr(pattern) + ", " + valueSql + ")";
            return e.negated ? "(NOT " + call + ")" : call;
        }
        // Compiling the pattern here reports a malformed one while translating, before any row is
        // read.
        LikePattern compiled = [&] {
            try {
                return LikePattern(pattern.text);
            } catch (const InvalidPattern&) {
                throwJet(JetError::SyntaxErrorInExpression,
                         "Invalid pattern string '" + pattern.text + "'");
            }
        }();
        std::string call = "tvx_like(" + textParam(pattern.text) + ", " + valueSql + ")";
        // The range encloses the rows that match. Under NOT it would shut out the very rows that
        // are wanted.
        if (e.negated) {
            return "(NOT " + call + ")";
        }
        const ColumnInfo* col = resolve(value);
        if (col == nullptr || !col->orderedText) {
            return call;
        }
        // A pattern that accepts every text still does not match Null, so the test for Null takes
        // the place of a call for each row.
        if (compiled.matchesEverything()) {
            return "(" + valueSql + " IS NOT NULL)";
        }
        if (!rangeFitsOrder(col)) {
            return call;
        }
        auto range = prefixRange(compiled.literalPrefix());
        if (!range) {
            return call;
        }
        // The range lets SQLite walk the column's index; the call keeps the
        // exact meaning of the pattern.
        std::string out = "(" + valueSql + " >= " + textParam(range->lower);
        // When this is the first literal of the statement, the pattern is ?1, the lower bound ?2
        // and the upper bound, if there is one, ?3. The bounds carry no COLLATE, so the column's
        // own collation governs the comparison, as its index needs.
        if (range->upper) {
            out += " AND " + valueSql + " < " + textParam(*range->upper);
        }
        return out + " AND " + call + ")";
    }

    std::string args(const Expr& e, std::size_t from = 0) {
        std::string out;
        for (std::size_t i = from; i < e.args.size(); ++i) {
            out += (i > from ? ", " : "") + expr(*e.args[i]);
        }
        return out;
    }

    // Both bounds are inclusive. This has to run before a branch reads e.args by position. A wrong
    // count is reported with the same error as an unknown function.
    void arity(const Expr& e, std::size_t low, std::size_t high) {
        if (e.args.size() < low || e.args.size() > high) {
            throwJet(JetError::UndefinedFunction, e.text);
        }
    }

    // The list is closed: a name that no branch takes ends in UndefinedFunction and is not passed
    // to SQLite, even where SQLite has a function of that name. Names are compared exactly, in
    // upper case.
    std::string function(const Expr& e) {
        const std::string& f = e.text;
        auto text = [](std::string call) { return call + kCollate; };
        if (isAggregate(f)) {
            if (f == "STDEV" || f == "VAR") {
                throwJet(JetError::UndefinedFunction, f);
            }
            return f + "(" + args(e) + ")";
        }
        if (f == "LEFT") {
            arity(e, 2, 2);
            return text("substr(" + expr(*e.args[0]) + ", 1, " + expr(*e.args[1]) + ")");
        }
        if (f == "RIGHT") {
            arity(e, 2, 2);
            return text("tvx_right(" + args(e) + ")");
        }
        if (f == "MID") {
            arity(e, 2, 3);
            return text("substr(" + args(e) + ")");
        }
        if (f == "LEN") {
            arity(e, 1, 1);
            return "length(" + args(e) + ")";
        }
        if (f == "UCASE") {
            arity(e, 1, 1);
            return text("tvx_ucase(" + args(e) + ")");
        }
        if (f == "LCASE") {
            arity(e, 1, 1);
            return text("tvx_lcase(" + args(e) + ")");
        }
        if (f == "TRIM" || f == "LTRIM" || f == "RTRIM") {
            arity(e, 1, 1);
            std::string name = f == "TRIM" ? "trim" : f == "LTRIM" ? "ltrim" : "rtrim";
            return text(name + "(" + args(e) + ", ' ')");
        }
        if (f == "INSTR") {
            arity(e, 2, 4);
            // The start position is optional and comes first, so the short form gets a 1 put in
            // front. In the long form a fourth argument is accepted but not written.
            if (e.args.size() == 2) {
                return "tvx_instr(1, " + args(e) + ")";
            }
            return "tvx_instr(" + expr(*e.args[0]) + ", " + expr(*e.args[1]) + ", " +
                   expr(*e.args[2]) + ")";
        }
        if (f == "VAL") {
            arity(e, 1, 1);
            return "tvx_val(" + args(e) + ")";
        }
        if (f == "STR") {
            arity(e, 1, 1);
            return text("tvx_str(" + args(e) + ")");
        }
        if (f == "CSTR") {
            arity(e, 1, 1);
            return text("CAST(" + args(e) + " AS TEXT)");
        }
        if (f == "CLNG" || f == "CINT") {
            arity(e, 1, 1);
            return "tvx_clng(" + args(e) + ")";
        }
        if (f == "CDBL" || f == "CSNG" || f == "CDATE" || f == "CCUR") {
            arity(e, 1, 1);
            return "CAST(" + args(e) + " AS REAL)";
        }
        if (f == "IIF") {
            arity(e, 3, 3);
            return "(CASE WHEN " + expr(*e.args[0]) + " THEN " + expr(*e.args[1]) + " ELSE " +
                   expr(*e.args[2]) + " END)";
        }
        if (f == "NZ") {
            arity(e, 1, 2);
            return "coalesce(" + expr(*e.args[0]) + ", " +
                   (e.args.size() > 1 ? expr(*e.args[1]) : "''") + ")";
        }
        if (f == "ISNULL") {
            arity(e, 1, 1);
            // True is -1, as for Boolean literals, so ISNULL(x) = True holds when x is Null.
            return "(CASE WHEN " + args(e) + " IS NULL THEN -1 ELSE 0 END)";
        }
        if (f == "ABS") {
            arity(e, 1, 1);
            return "abs(" + args(e) + ")";
        }
        if (f == "INT") {
            arity(e, 1, 1);
            return "tvx_int(" + args(e) + ")";
        }
        if (f == "FIX") {
            arity(e, 1, 1);
            // CAST cuts towards zero, so FIX(-2.5) gives -2.
            return "CAST(" + args(e) + " AS INTEGER)";
        }
        if (f == "NOW" || f == "DATE") {
            arity(e, 0, 0);
            return f == "NOW" ? "tvx_now()" : "tvx_date()";
        }
        // The position in this list plus 1 is the part number given to tvx_datepart: YEAR passes
        // 1, HOUR 4 and WEEKDAY 7. Reordering the list would change what the calls ask for without
        // any error.
        static const char* parts[] = {"YEAR",   "MONTH",  "DAY",    "HOUR",
                                      "MINUTE", "SECOND", "WEEKDAY"};
        for (int i = 0; i < 7; ++i) {
            if (f == parts[i]) {
                arity(e, 1, 1);
                return "tvx_datepart(" + std::to_string(i + 1) + ", " + args(e) + ")";
            }
        }
        if (f == "DATESERIAL") {
            arity(e, 3, 3);
            return "tvx_dateserial(" + args(e) + ")";
        }
        throwJet(JetError::UndefinedFunction, f);
    }

  public:
    // Literals written into the text: for a statement that is kept (a
    // view), which cannot hold parameters. Only for the program's own text.
    bool inlineLiterals_ = false;

  private:
    // Null for a criterion. Table names then stay as written and no column resolves, so a LIKE
    // gets no range.
    SchemaCache* schema_;
    std::vector<BoundParam>& params_;
    int nextParam_;
    std::vector<std::vector<ScopeTable>> scopes_;
    // The order each statement being written delivers its rows in: its
    // first ORDER BY term, or the row order of a paged table.
    struct RowOrder {
        bool ordered = false;
        const Expr* first = nullptr;
    };
    std::vector<RowOrder> orders_;
};

std::string realTableName(SchemaCache& schema, const std::string& name) {
    const TableInfo* info = schema.find(name);
    return info != nullptr ? info->name : name;
}

Translation translateUnguarded(std::string_view utf8Sql, SchemaCache& schema) {
    SqlStatement st = parseStatement(utf8Sql);
    Translation t;
    t.kind = st.kind;
    Emitter em(&schema, t.params, 1);
    switch (st.kind) {
    case SqlStatement::Kind::Select: {
        PagedQuery paged;
        t.sql = em.select(*st.select, &paged);
        if (!paged.table.empty()) {
            t.paged = std::move(paged);
        }
        break;
    }
    case SqlStatement::Kind::Update: {
        t.table = realTableName(schema, st.table);
        em.pushTable(schema, st.table);
        std::string sets;
        for (std::size_t i = 0; i < st.assignments.size(); ++i) {
            const Expr& col = *st.assignments[i].column;
            // SQLite takes a bare column name on the left of an assignment, so a qualifier is
            // dropped: SET Search.Pages = 1 names just Pages.
            sets += (i > 0 ? ", " : "") + quoteName(col.text) + " = " +
                    em.expr(*st.assignments[i].value);
        }
        t.sql = "UPDATE " + quoteName(t.table) + " SET " + sets;
        if (st.where) {
            t.sql += " WHERE " + em.expr(*st.where);
        }
        break;
    }
    case SqlStatement::Kind::Delete:
        t.table = realTableName(schema, st.table);
        em.pushTable(schema, st.table);
        t.sql = "DELETE FROM " + quoteName(t.table);
        if (st.where) {
            t.sql += " WHERE " + em.expr(*st.where);
        }
        break;
    case SqlStatement::Kind::Insert: {
        t.table = realTableName(schema, st.table);
        t.sql = "INSERT INTO " + quoteName(t.table);
        if (!st.columns.empty()) {
            t.sql += " (";
            for (std::size_t i = 0; i < st.columns.size(); ++i) {
                t.sql += (i > 0 ? ", " : "") + quoteName(st.columns[i]);
            }
            t.sql += ")";
        }
        if (st.select) {
            // The SELECT runs inside the INSERT as a whole, so its parts are not asked for.
            t.sql += " " + em.select(*st.select);
        } else {
            t.sql += " VALUES (";
            for (std::size_t i = 0; i < st.values.size(); ++i) {
                t.sql += (i > 0 ? ", " : "") + em.expr(*st.values[i]);
            }
            t.sql += ")";
        }
        break;
    }
    }
    return t;
}

std::string translateCriterionUnguarded(std::string_view utf8Criterion, int firstParam,
                                        std::vector<BoundParam>& params) {
    ExprPtr e = parseExpression(utf8Criterion);
    // With firstParam 4 the literals are numbered ?4, ?5 and so on, while their values go to the
    // end of params. The caller has to choose firstParam to fit the way it binds them.
    Emitter em(nullptr, params, firstParam);
    return em.expr(*e);
}

// Statements arrive from other programs too: whatever goes wrong in reading
// one is the engine's numbered error, never another kind of exception that
// a caller does not expect.
template <typename Translate> auto asEngineError(std::string_view text, Translate&& translate) {
    // The order of the handlers matters. std::bad_alloc is a std::exception too, so it has to be
    // caught ahead of the general handler, or running out of memory would be reported as a syntax
    // error. Errors that already have a number pass unchanged.
    try {
        return translate();
    } catch (const errors::NumberedError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        throwJet(JetError::SyntaxErrorInExpression, std::string(text));
    }
}

} // namespace

Translation translateStatement(std::string_view utf8Sql, SchemaCache& schema) {
    return asEngineError(utf8Sql, [&] { return translateUnguarded(utf8Sql, schema); });
}

std::string translateKeptSelect(std::string_view utf8Select, SchemaCache& schema) {
    return asEngineError(utf8Select, [&] {
        SqlStatement st = parseStatement(utf8Select);
        if (st.kind != SqlStatement::Kind::Select) {
            throwJet(JetError::InvalidSqlStatement);
        }
        std::vector<BoundParam> none;
        Emitter em(&schema, none, 1);
        // Has to be set before select runs. Otherwise the values would land in the local vector
        // and the kept text would hold ?1 with nothing to bind to it.
        em.inlineLiterals_ = true;
        return em.select(*st.select);
    });
}

std::string translateCriterion(std::string_view utf8Criterion, int firstParam,
                               std::vector<BoundParam>& params) {
    return asEngineError(utf8Criterion, [&] {
        return translateCriterionUnguarded(utf8Criterion, firstParam, params);
    });
}

} // namespace tvx::dao::internal
