#include "platform/dao/StatementText.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/internal/SqlParser.h"
#include "platform/dao/internal/SqlWriter.h"
#include "platform/dao/internal/TextCodec.h"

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

} // namespace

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
