/*
 * Cuts a statement into tokens in one pass from left to right, choosing the kind by the first
 * character. Quotes, brackets and date marks are dropped from the text, so the kind alone tells a
 * bare word from a quoted or bracketed one. The list closes with an End token, which the parser
 * uses as its stop. Input that fits no rule throws with the whole statement as its text.
 */
#include "platform/dao/internal/SqlLexer.h"

#include "platform/dao/DaoError.h"

#include <cctype>

namespace tvx::dao::internal {
namespace {

bool nameStart(unsigned char c) {
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters; counting them as letters keeps
    // accented names in one piece.
    return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool nameChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c >= 0x80;
}

[[noreturn]] void syntax(std::string_view sql) {
    throwJet(JetError::SyntaxErrorInExpression, std::string(sql));
}

} // namespace

bool Token::is(std::string_view keyword) const {
    // Bracketed names are never keywords, so [From] can name a column while From cannot.
    if (kind != Kind::Name || text.size() != keyword.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) !=
            std::toupper(static_cast<unsigned char>(keyword[i]))) {
            return false;
        }
    }
    return true;
}

std::vector<Token> tokenize(std::string_view sql) {
    std::vector<Token> out;
    std::size_t i = 0;
    const std::size_t n = sql.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        Token t;
        t.offset = i;
        if (c == '\'' || c == '"') {
            t.kind = Token::Kind::String;
            char quote = static_cast<char>(c);
            ++i;
            for (;;) {
                if (i >= n) {
                    syntax(sql);
                }
                if (sql[i] == quote) {
                    // A doubled quote is looked for before the closing one, so 'it''s' gives it's.
                    // The other kind of quote is an ordinary character in here.
                    if (i + 1 < n && sql[i + 1] == quote) {
                        t.text.push_back(quote);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.text.push_back(sql[i++]);
            }
        } else if (c == '[') {
            t.kind = Token::Kind::Bracketed;
            // The name runs to the first closing bracket; there is no way to write one inside it.
            std::size_t close = sql.find(']', i + 1);
            if (close == std::string_view::npos) {
                syntax(sql);
            }
            t.text = std::string(sql.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '#') {
            t.kind = Token::Kind::Date;
            std::size_t close = sql.find('#', i + 1);
            if (close == std::string_view::npos) {
                syntax(sql);
            }
            // The text stays as written; the parser turns it into a day number.
            t.text = std::string(sql.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (std::isdigit(c) || (c == '.' && i + 1 < n &&
                                       std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            t.kind = Token::Kind::Number;
            while (i < n && (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.')) {
                t.text.push_back(sql[i++]);
            }
            if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
                // Looks ahead without consuming, because the letter belongs to the number only if
                // a digit follows: 2e5 is one token, while 2em is the number 2 and the name em.
                std::size_t j = i + 1;
                if (j < n && (sql[j] == '+' || sql[j] == '-')) {
                    ++j;
                }
                if (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) {
                    t.text.append(sql.substr(i, j - i));
                    i = j;
                    while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) {
                        t.text.push_back(sql[i++]);
                    }
                }
            }
            // The first and last point differ only if there are two or more, so 1.2.3 is refused;
            // with none, both searches return npos.
            if (t.text.find('.') != t.text.rfind('.')) {
                syntax(sql);
            }
        } else if (nameStart(c)) {
            t.kind = Token::Kind::Name;
            while (i < n && nameChar(static_cast<unsigned char>(sql[i]))) {
                t.text.push_back(sql[i++]);
            }
            if (i < n && sql[i] == '$') { // Left$, Mid$ ...
                t.text.push_back(sql[i++]);
            }
        } else {
            t.kind = Token::Kind::Op;
            // Pairs are tried before single characters, or <= would come out as < and =.
            std::string_view two = sql.substr(i, 2);
            if (two == "<=" || two == ">=" || two == "<>") {
                t.text = std::string(two);
                i += 2;
            } else if (std::string_view("(),.;*+-/\\^&=<>!").find(static_cast<char>(c)) !=
                       std::string_view::npos) {
                t.text = std::string(1, static_cast<char>(c));
                ++i;
            } else {
                syntax(sql);
            }
        }
        out.push_back(std::move(t));
    }
    // Added even for an empty statement, so the list is never empty.
    Token end;
    end.offset = n;
    out.push_back(end);
    return out;
}

} // namespace tvx::dao::internal
