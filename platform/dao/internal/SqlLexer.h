#pragma once
// Splits a statement of the query language into tokens: names (bare or in
// square brackets), texts in single or double quotes (a doubled quote stands
// for itself), numbers, #date# literals and operators.

#include <string>
#include <string_view>
#include <vector>

namespace tvx::dao::internal {

struct Token {
    enum class Kind { End, Name, Bracketed, String, Number, Date, Op } kind = Kind::End;
    std::string text;
    std::size_t offset = 0;
    bool is(std::string_view keyword) const; // a bare name equal to keyword, without case
    bool isOp(std::string_view op) const { return kind == Kind::Op && text == op; }
};

// Throws DaoError 3075 for an unterminated text, name or date.
std::vector<Token> tokenize(std::string_view utf8);

} // namespace tvx::dao::internal
