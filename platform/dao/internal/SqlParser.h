#pragma once
// Reads a statement (SELECT, UPDATE, DELETE, INSERT) or a lone expression
// (a Find criterion) of the query language into a tree. Syntax errors raise
// DaoError with the engine's numbers (3075 expression, 3129 statement, 3077
// criterion).

#include "platform/dao/internal/SqlAst.h"

#include <string_view>

namespace tvx::dao::internal {

SqlStatement parseStatement(std::string_view utf8Sql);
ExprPtr parseExpression(std::string_view utf8Expr);

} // namespace tvx::dao::internal
