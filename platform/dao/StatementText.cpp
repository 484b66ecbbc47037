/*
 * Rewrites SELECT statements by parsing them into a tree, changing the tree and writing it back.
 * One operation adds a condition, one confines the statement to a view, one replaces its order.
 * Each converts from the code page to UTF-8 for the parser and back for the result, and refuses a
 * statement that is not a SELECT. The public functions run these workers inside asEngineError,
 * which settles the errors a caller can see.
 */
#include "platform/dao/StatementText.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/Schema.h"
#include "platform/dao/internal/SqlParser.h"
#include "platform/dao/internal/SqlWriter.h"
#include "platform/dao/internal/TextCodec.h"

#include <vector>

namespace tvx::dao {

namespace {

using internal::Expr;
using internal::FromItem;
using internal::SelectStmt;

std::string restrict(std::string_view select, std::string_view condition, int codePage) {
    const internal::TextCodec codec(codePage);
    internal::SqlStatement statement = internal::parseStatement(codec.toUtf8(select));
    if (statement.kind != internal::SqlStatement::Kind::Select) {
        throwJet(JetError::InvalidSqlStatement);
    }
    const std::string utf8Condition = codec.toUtf8(condition);
    for (SelectStmt* s = statement.select.get(); s != nullptr; s = s->unionNext.get()) {
        // Parsed anew for each united SELECT, because every tree owns its nodes and the previous
        // restriction has been moved into the SELECT before.
        internal::ExprPtr restriction = internal::parseExpression(utf8Condition);
        if (s->where) {
            // The old condition becomes one operand of the new node as a whole: "a OR b"
            // restricted by "c" means (a OR b) AND c, not a OR (b AND c).
            auto both = std::make_unique<Expr>();
            both->kind = Expr::Kind::Binary;
            both->text = "AND";
            both->args.push_back(std::move(s->where));
            both->args.push_back(std::move(restriction));
            s->where = std::move(both);
        } else {
            s->where = std::move(restriction);
        }
    }
    return codec.fromUtf8(internal::writeSelect(*statement.select));
}

// Walks a statement tree and turns every table it names into the view.
class Redirect {
  public:
    // Both names are converted once, since the tree holds UTF-8. `how` and `codec` are kept as
    // references and have to outlive the walk.
    Redirect(const ReadThrough& how, const internal::TextCodec& codec)
        : how_(how), codec_(codec), table_(codec.toUtf8(how.table)), view_(codec.toUtf8(how.view)) {
    }

    // select, from and expr call one another, so a subquery is walked by the same rules at
    // whatever depth it is met. The literal count runs on through the whole walk and is not
    // restarted for a subquery.
    void select(SelectStmt& s) {
        for (SelectStmt* part = &s; part != nullptr; part = part->unionNext.get()) {
            for (auto& item : part->items) {
                expr(item.expr.get());
            }
            for (auto& f : part->from) {
                from(*f);
            }
            expr(part->where.get());
            for (auto& g : part->groupBy) {
                expr(g.get());
            }
            expr(part->having.get());
            for (auto& o : part->orderBy) {
                expr(o.expr.get());
            }
        }
    }

  private:
    void from(FromItem& f) {
        switch (f.kind) {
        case FromItem::Kind::Table:
            // The comparison is with the table's name only, so a statement that names the view
            // directly is refused as well, unless the two names are the same.
            if (!internal::sameName(f.name, table_)) {
                throwJet(JetError::NoReadPermission, codec_.fromUtf8(f.name));
            }
            // The alias has to be taken before the name is overwritten. With the view V, "FROM
            // Search" becomes "FROM V AS Search", while "FROM Search AS s" keeps its s.
            if (f.alias.empty()) {
                f.alias = f.name; // "Search.Field1" still names the column
            }
            f.name = view_;
            return;
        case FromItem::Kind::Subquery:
            select(*f.subquery);
            return;
        case FromItem::Kind::Join:
            from(*f.left);
            from(*f.right);
            expr(f.on.get());
            return;
        }
    }

    void expr(Expr* e) {
        // Null stands for a clause the statement does not have, so callers pass WHERE, HAVING and
        // ON without checking them.
        if (e == nullptr) {
            return;
        }
        switch (e->kind) {
        case Expr::Kind::String:
        case Expr::Kind::Integer:
        case Expr::Kind::Real:
        case Expr::Kind::Date:
            // The limit itself is allowed: with 2000, the 2000th literal passes and the 2001st
            // raises.
            if (++literals_ > how_.maxLiterals) {
                throwJet(JetError::QueryTooComplex);
            }
            break;
        default:
            break;
        }
        for (auto& a : e->args) {
            expr(a.get());
        }
        if (e->subquery) {
            select(*e->subquery);
        }
    }

    const ReadThrough& how_;
    const internal::TextCodec& codec_;
    std::string table_;
    std::string view_;
    std::size_t literals_ = 0;
};

// With table Search, view V and key Id, "SELECT * FROM Search" comes out as SELECT * FROM (SELECT
// * FROM V AS Search) AS tvx_rows WHERE tvx_rows.Id IN (SELECT Id FROM V).
std::string readThrough(std::string_view select, const ReadThrough& how, int codePage) {
    const internal::TextCodec codec(codePage);
    internal::SqlStatement statement = internal::parseStatement(codec.toUtf8(select));
    if (statement.kind != internal::SqlStatement::Kind::Select) {
        throwJet(JetError::InvalidSqlStatement);
    }
    // Must run before the wrapping below: the outer SELECT names the view itself, which the walk
    // would refuse as a foreign table.
    Redirect(how, codec).select(*statement.select);

    // SELECT * FROM (<statement>) AS rows WHERE rows.key IN (SELECT key FROM view)
    const std::string key = codec.toUtf8(how.key);
    const std::string rows = "tvx_rows";
    auto outer = std::make_unique<SelectStmt>();
    auto star = std::make_unique<Expr>();
    star->kind = Expr::Kind::Star;
    outer->items.push_back({std::move(star), {}});
    auto inner = std::make_unique<FromItem>();
    inner->kind = FromItem::Kind::Subquery;
    inner->subquery = std::move(statement.select);
    inner->alias = rows;
    outer->from.push_back(std::move(inner));

    auto keys = std::make_unique<SelectStmt>();
    auto keyColumn = std::make_unique<Expr>();
    keyColumn->kind = Expr::Kind::Column;
    keyColumn->text = key;
    keys->items.push_back({std::move(keyColumn), {}});
    auto view = std::make_unique<FromItem>();
    view->name = codec.toUtf8(how.view);
    keys->from.push_back(std::move(view));

    // The key is looked up among the columns the inner statement returns, so that statement has to
    // deliver it under this name. A row whose key is Null does not pass, as IN is not true for
    // Null.
    auto rowKey = std::make_unique<Expr>();
    rowKey->kind = Expr::Kind::Column;
    rowKey->qualifier = rows;
    rowKey->text = key;
    auto in = std::make_unique<Expr>();
    in->kind = Expr::Kind::In;
    in->args.push_back(std::move(rowKey));
    in->subquery = std::move(keys);
    outer->where = std::move(in);
    return codec.fromUtf8(internal::writeSelect(*outer));
}

std::string reorder(std::string_view select, std::string_view orderBy, int codePage) {
    const internal::TextCodec codec(codePage);
    internal::SqlStatement statement = internal::parseStatement(codec.toUtf8(select));
    if (statement.kind != internal::SqlStatement::Kind::Select) {
        throwJet(JetError::InvalidSqlStatement);
    }
    // Stays empty when `orderBy` is empty, which drops the statement's order.
    std::vector<internal::OrderTerm> order;
    if (!orderBy.empty()) {
        // The parser is given whole statements, so the order text is read as the tail of a
        // throwaway SELECT. Its table name plays no part, as only the order terms are taken from
        // it.
        internal::SqlStatement terms =
            internal::parseStatement("SELECT * FROM Search " + codec.toUtf8(orderBy));
        // A text that brings along a WHERE or a UNION is more than an order and is refused.
        if (terms.kind != internal::SqlStatement::Kind::Select || terms.select->unionNext ||
            terms.select->where) {
            throwJet(JetError::SyntaxErrorInExpression, std::string(orderBy));
        }
        order = std::move(terms.select->orderBy);
    }
    // The order of a union stands after its last SELECT.
    internal::SelectStmt* last = statement.select.get();
    // Clears the order of every united SELECT and leaves `last` on the final one, which then
    // receives the new terms.
    for (internal::SelectStmt* s = last; s != nullptr; s = s->unionNext.get()) {
        s->orderBy.clear();
        last = s;
    }
    last->orderBy = std::move(order);
    return codec.fromUtf8(internal::writeSelect(*statement.select));
}

// Whatever goes wrong in reading a statement is the engine's numbered error.
template <typename Write> std::string asEngineError(std::string_view select, Write&& write) {
    try {
        return write();
    } catch (const errors::NumberedError&) {
        // These already carry their number, such as the one for a missing read permission, and
        // pass unchanged.
        throw;
    } catch (const std::bad_alloc&) {
        // Lack of memory says nothing about the statement. This handler must stand before the one
        // for std::exception, which would turn it into a syntax error.
        throw;
    } catch (const std::exception&) {
        throwJet(JetError::SyntaxErrorInExpression, std::string(select));
    }
}

} // namespace

std::string RestrictSelect(std::string_view select, std::string_view condition, int codePage) {
    return asEngineError(select, [&] { return restrict(select, condition, codePage); });
}

std::string ReadThroughView(std::string_view select, const ReadThrough& how, int codePage) {
    return asEngineError(select, [&] { return readThrough(select, how, codePage); });
}

std::string ReorderSelect(std::string_view select, std::string_view orderBy, int codePage) {
    return asEngineError(select, [&] { return reorder(select, orderBy, codePage); });
}

} // namespace tvx::dao
