#include "platform/dao/StatementText.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/SqlParser.h"
#include "platform/dao/internal/SqlWriter.h"
#include "platform/dao/internal/TextCodec.h"

#include <vector>

namespace tvx::dao {

namespace {

std::string restrict(std::string_view select, std::string_view condition, int codePage) {
    const internal::TextCodec codec(codePage);
    internal::SqlStatement statement = internal::parseStatement(codec.toUtf8(select));
    if (statement.kind != internal::SqlStatement::Kind::Select) {
        throwJet(JetError::InvalidSqlStatement);
    }
    const std::string utf8Condition = codec.toUtf8(condition);
    for (internal::SelectStmt* s = statement.select.get(); s != nullptr; s = s->unionNext.get()) {
        internal::ExprPtr restriction = internal::parseExpression(utf8Condition);
        if (s->where) {
            auto both = std::make_unique<internal::Expr>();
            both->kind = internal::Expr::Kind::Binary;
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

std::string reorder(std::string_view select, std::string_view orderBy, int codePage) {
    const internal::TextCodec codec(codePage);
    internal::SqlStatement statement = internal::parseStatement(codec.toUtf8(select));
    if (statement.kind != internal::SqlStatement::Kind::Select) {
        throwJet(JetError::InvalidSqlStatement);
    }
    std::vector<internal::OrderTerm> order;
    if (!orderBy.empty()) {
        internal::SqlStatement terms =
            internal::parseStatement("SELECT * FROM Search " + codec.toUtf8(orderBy));
        if (terms.kind != internal::SqlStatement::Kind::Select || terms.select->unionNext ||
            terms.select->where) {
            throwJet(JetError::SyntaxErrorInExpression, std::string(orderBy));
        }
        order = std::move(terms.select->orderBy);
    }
    // The order of a union stands after its last SELECT.
    internal::SelectStmt* last = statement.select.get();
    for (internal::SelectStmt* s = last; s != nullptr; s = s->unionNext.get()) {
        s->orderBy.clear();
        last = s;
    }
    last->orderBy = std::move(order);
    return codec.fromUtf8(internal::writeSelect(*statement.select));
}

template <typename Write> std::string rewritten(std::string_view select, Write write) {
    try {
        return write();
    } catch (const errors::NumberedError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        throwJet(JetError::SyntaxErrorInExpression, std::string(select));
    }
}

} // namespace

std::string ReorderSelect(std::string_view select, std::string_view orderBy, int codePage) {
    return rewritten(select, [&] { return reorder(select, orderBy, codePage); });
}

std::string RestrictSelect(std::string_view select, std::string_view condition, int codePage) {
    try {
        return restrict(select, condition, codePage);
    } catch (const errors::NumberedError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        throwJet(JetError::SyntaxErrorInExpression, std::string(select));
    }
}

} // namespace tvx::dao
