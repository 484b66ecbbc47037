#pragma once
// Writes a statement tree of the query language back as text. Every operand
// stands in parentheses of its own, every name in square brackets and every
// text in quotes with its quotes doubled, so the text reads back as the
// same tree, whatever the texts and names hold.

#include "platform/dao/internal/SqlAst.h"

#include <string>

namespace tvx::dao::internal {

std::string writeSelect(const SelectStmt& select);
std::string writeExpression(const Expr& expr);

} // namespace tvx::dao::internal
