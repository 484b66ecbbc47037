/*
 * Turns a statement tree into text by mutual recursion: writeSelect lays out the clauses, operand
 * decides on parentheses and calls writeExpression, which returns to writeSelect for a nested
 * query. The tree is only read, and each function returns its piece of text for the caller to
 * join. The tree must be complete: the arguments and subqueries that a kind calls for have to be
 * present.
 */
#include "platform/dao/internal/SqlWriter.h"

namespace tvx::dao::internal {

namespace {

std::string name(const std::string& text) {
    return "[" + text + "]"; // a name never holds "]": the reader ends it there
}

// Doubles each single quote so that it does not end the literal: it's becomes 'it''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    return out + "'";
}

// An operand that reads as one unit by itself goes as it is; any other
// stands in parentheses, so no operator around it can bind into it.
std::string operand(const Expr& e) {
    switch (e.kind) {
    case Expr::Kind::Null:
    case Expr::Kind::Integer:
    case Expr::Kind::Real:
    case Expr::Kind::String:
    case Expr::Kind::Date:
    case Expr::Kind::Boolean:
    case Expr::Kind::Column:
    case Expr::Kind::Star:
    case Expr::Kind::Function:
    case Expr::Kind::Exists:
    case Expr::Kind::Subquery:
        return writeExpression(e);
    default:
        return "(" + writeExpression(e) + ")";
    }
}

// Qualifier and column get brackets of their own, as in [t].[c]; one pair around both would read
// as a single name with a dot in it.
std::string column(const Expr& e) {
    return (e.qualifier.empty() ? std::string() : name(e.qualifier) + ".") + name(e.text);
}

std::string source(const FromItem& item) {
    switch (item.kind) {
    case FromItem::Kind::Table:
        return name(item.name) + (item.alias.empty() ? std::string() : " AS " + name(item.alias));
    case FromItem::Kind::Subquery:
        // A derived table is written with its alias in every case, so the alias must be set.
        return "(" + writeSelect(*item.subquery) + ") AS " + name(item.alias);
    case FromItem::Kind::Join: {
        // A join inside a join is put in parentheses on either side, which keeps the nesting: ([a]
        // INNER JOIN [b] ON (...)) LEFT JOIN [c] ON (...).
        auto side = [](const FromItem& s) {
            return s.kind == FromItem::Kind::Join ? "(" + source(s) + ")" : source(s);
        };
        return side(*item.left) + " " + item.joinType + " JOIN " + side(*item.right) + " ON " +
               operand(*item.on);
    }
    }
    return {};
}

} // namespace

std::string writeExpression(const Expr& e) {
    switch (e.kind) {
    case Expr::Kind::Null:
        return "NULL";
    case Expr::Kind::Integer:
    case Expr::Kind::Real:
        // Numbers go out in the spelling the tree holds, so no digits are lost to formatting.
        return e.text;
    case Expr::Kind::String:
        return quoted(e.text);
    case Expr::Kind::Date:
        return "#" + e.text + "#";
    case Expr::Kind::Boolean:
        return e.number != 0 ? "TRUE" : "FALSE";
    case Expr::Kind::Column:
        return column(e);
    case Expr::Kind::Star:
        return e.qualifier.empty() ? "*" : name(e.qualifier) + ".*";
    case Expr::Kind::Function: {
        std::string out = e.text + "(";
        for (std::size_t i = 0; i < e.args.size(); ++i) {
            // A star argument passes through operand bare, which gives Count(*); without arguments
            // the result is the name and an empty pair of parentheses.
            const Expr& a = *e.args[i];
            out += (i > 0 ? ", " : "") + operand(a);
        }
        return out + ")";
    }
    case Expr::Kind::Unary:
        // NOT needs the space to stay apart from a following word. A sign needs none: a nested
        // minus is in parentheses, so -(-[x]) never runs together as two dashes.
        return e.text + (e.text == "NOT" ? " " : "") + operand(*e.args[0]);
    case Expr::Kind::Binary:
        // The tree's grouping survives without any precedence table: a minus whose right side is b
        // minus c comes out as [a] - ([b] - [c]).
        return operand(*e.args[0]) + " " + e.text + " " + operand(*e.args[1]);
    case Expr::Kind::Like:
        return operand(*e.args[0]) + (e.negated ? " NOT LIKE " : " LIKE ") + operand(*e.args[1]);
    case Expr::Kind::Between:
        // The bare AND belongs to BETWEEN; a bound that contains an AND of its own is in
        // parentheses and cannot be taken for it.
        return operand(*e.args[0]) + (e.negated ? " NOT BETWEEN " : " BETWEEN ") +
               operand(*e.args[1]) + " AND " + operand(*e.args[2]);
    case Expr::Kind::In: {
        std::string out = operand(*e.args[0]) + (e.negated ? " NOT IN (" : " IN (");
        if (e.subquery) {
            out += writeSelect(*e.subquery);
        } else {
            // Argument 0 is the value being tested, so the list starts at 1 and the comma is due
            // from 2 on.
            for (std::size_t i = 1; i < e.args.size(); ++i) {
                out += (i > 1 ? ", " : "") + operand(*e.args[i]);
            }
        }
        return out + ")";
    }
    case Expr::Kind::IsNull:
        return operand(*e.args[0]) + (e.negated ? " IS NOT NULL" : " IS NULL");
    case Expr::Kind::Exists:
        return "EXISTS (" + writeSelect(*e.subquery) + ")";
    case Expr::Kind::Subquery:
        return "(" + writeSelect(*e.subquery) + ")";
    }
    return {};
}

std::string writeSelect(const SelectStmt& s) {
    std::string out = "SELECT ";
    // DISTINCT wins if both flags are set; the two words are never written together.
    if (s.distinct) {
        out += "DISTINCT ";
    } else if (s.distinctRow) {
        out += "DISTINCTROW ";
    }
    // Tests whether a count is present, not its size, so a count of 0 is still written as TOP 0.
    if (s.top) {
        out += "TOP " + std::to_string(*s.top) + (s.topPercent ? " PERCENT " : " ");
    }
    for (std::size_t i = 0; i < s.items.size(); ++i) {
        const SelectItem& item = s.items[i];
        out += (i > 0 ? ", " : "") + operand(*item.expr);
        if (!item.alias.empty()) {
            out += " AS " + name(item.alias);
        }
    }
    if (!s.from.empty()) {
        out += " FROM ";
        for (std::size_t i = 0; i < s.from.size(); ++i) {
            out += (i > 0 ? ", " : "") + source(*s.from[i]);
        }
    }
    if (s.where) {
        out += " WHERE " + operand(*s.where);
    }
    if (!s.groupBy.empty()) {
        out += " GROUP BY ";
        for (std::size_t i = 0; i < s.groupBy.size(); ++i) {
            out += (i > 0 ? ", " : "") + operand(*s.groupBy[i]);
        }
    }
    if (s.having) {
        out += " HAVING " + operand(*s.having);
    }
    // The rest of the union is written before this select's ORDER BY, so an order held by the
    // first select lands after the last one and sorts the whole union. The recursion follows the
    // chain, and each select's unionAll flag governs the link to its successor.
    if (s.unionNext) {
        out += std::string(s.unionAll ? " UNION ALL " : " UNION ") + writeSelect(*s.unionNext);
    }
    if (!s.orderBy.empty()) {
        out += " ORDER BY ";
        for (std::size_t i = 0; i < s.orderBy.size(); ++i) {
            out += (i > 0 ? ", " : "") + operand(*s.orderBy[i].expr) +
                   (s.orderBy[i].descending ? " DESC" : "");
        }
    }
    return out;
}

} // namespace tvx::dao::internal
