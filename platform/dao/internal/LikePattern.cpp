#include "platform/dao/internal/LikePattern.h"

#include "platform/codepage/Cp1252.h"
#include "platform/codepage/Utf8.h"
#include "platform/dao/internal/Collation.h"

namespace tvx::dao::internal {
namespace {

using codepage::appendUtf8;
using codepage::decodeUtf8;
using codepage::upperOf1252;

std::u32string decodeAll(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        out.push_back(decodeUtf8(s, pos));
    }
    return out;
}

int compareChars(char32_t a, char32_t b) {
    std::string sa;
    std::string sb;
    appendUtf8(sa, a);
    appendUtf8(sb, b);
    return compareText(sa, sb);
}

} // namespace

LikePattern::LikePattern(std::string_view utf8Pattern) {
    std::u32string p = decodeAll(utf8Pattern);
    bool inPrefix = true;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char32_t c = p[i];
        Token t;
        t.kind = Token::Literal;
        if (c == '*') {
            t.kind = Token::Star;
            hasStar_ = true;
            if (!tokens_.empty() && tokens_.back().kind == Token::Star) {
                continue;
            }
        } else if (c == '?') {
            t.kind = Token::AnyChar;
        } else if (c == '#') {
            t.kind = Token::Digit;
        } else if (c == '[') {
            std::size_t close = p.find(U']', i + 1);
            if (close == std::u32string::npos) {
                throw InvalidPattern("Invalid pattern string.");
            }
            std::u32string body = p.substr(i + 1, close - i - 1);
            i = close;
            if (body.empty()) {
                continue; // "[]" stands for the empty text
            }
            std::size_t k = 0;
            if (body[0] == '!') {
                t.negated = true;
                k = 1;
            }
            if (k == body.size() && t.negated) {
                t.kind = Token::Literal; // "[!]" is the character "!"
                t.ch = '!';
                t.negated = false;
            } else {
                t.kind = Token::Set;
                for (; k < body.size(); ++k) {
                    if (k + 2 < body.size() && body[k + 1] == '-') {
                        t.ranges.push_back({body[k], body[k + 2]});
                        k += 2;
                    } else {
                        t.ranges.push_back({body[k], body[k]});
                    }
                }
            }
            if (t.kind == Token::Literal && inPrefix) {
                appendUtf8(prefix_, t.ch);
            } else {
                inPrefix = false;
            }
            if (t.kind == Token::Literal) {
                t.ch = upperOf1252(t.ch);
            }
            tokens_.push_back(std::move(t));
            continue;
        } else {
            t.ch = upperOf1252(c);
            if (inPrefix) {
                appendUtf8(prefix_, c);
            }
        }
        if (t.kind != Token::Literal) {
            inPrefix = false;
        }
        tokens_.push_back(std::move(t));
    }
    // Prefix then only stars: everything after the literal run is "*".
    std::size_t literalCount = 0;
    while (literalCount < tokens_.size() && tokens_[literalCount].kind == Token::Literal) {
        ++literalCount;
    }
    prefixThenStar_ = true;
    for (std::size_t i = literalCount; i < tokens_.size(); ++i) {
        if (tokens_[i].kind != Token::Star) {
            prefixThenStar_ = false;
        }
    }
    quick_ = prefixThenStar_;
    for (std::size_t i = 0; quick_ && i < literalCount; ++i) {
        if (tokens_[i].ch >= 0x80) {
            quick_ = false;
        } else {
            quickUpper_.push_back(static_cast<char>(tokens_[i].ch));
        }
    }
}

bool LikePattern::tokenMatches(const Token& t, char32_t c) const {
    switch (t.kind) {
    case Token::Literal:
        return upperOf1252(c) == t.ch;
    case Token::AnyChar:
        return true;
    case Token::Digit:
        return c >= '0' && c <= '9';
    case Token::Set: {
        bool in = false;
        for (const Range& r : t.ranges) {
            if (r.low == r.high ? upperOf1252(c) == upperOf1252(r.low)
                                : compareChars(r.low, c) <= 0 && compareChars(c, r.high) <= 0) {
                in = true;
                break;
            }
        }
        return in != t.negated;
    }
    case Token::Star:
        return false;
    }
    return false;
}

namespace {

// A value's characters: the bytes themselves for plain ASCII, else the
// decoded code points.
char32_t unitAt(std::string_view ascii, std::size_t i) {
    return static_cast<unsigned char>(ascii[i]);
}
char32_t unitAt(const std::u32string& decoded, std::size_t i) {
    return decoded[i];
}

bool plainAscii(std::string_view s) {
    for (const char c : s) {
        if ((static_cast<unsigned char>(c) & 0x80U) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

// An ASCII literal matches only an ASCII character: the upper case of any
// other character (code page 1252's letters, every other code point as it
// is) lies above ASCII. So while the value's leading bytes are ASCII they
// are its leading characters and compare byte for byte; a byte above ASCII
// among them is left to the full match.
LikePattern::Quick LikePattern::quickMatch(std::string_view v) const {
    const std::size_t n = quickUpper_.size();
    if (v.size() < n) {
        // Fewer bytes than literals: fewer characters too.
        return Quick::NoMatch;
    }
    for (std::size_t i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(v[i]);
        if (b >= 0x80) {
            return Quick::Decode;
        }
        if (b >= 'a' && b <= 'z') {
            b = static_cast<unsigned char>(b - 0x20);
        }
        if (b != static_cast<unsigned char>(quickUpper_[i])) {
            return Quick::NoMatch;
        }
    }
    // After the literals: "*" takes whatever follows; without it nothing
    // may follow, and every remaining byte is at least one character.
    return hasStar_ || v.size() == n ? Quick::Match : Quick::NoMatch;
}

bool LikePattern::matches(std::string_view utf8Value) const {
    if (quick_) {
        const Quick q = quickMatch(utf8Value);
        if (q != Quick::Decode) {
            return q == Quick::Match;
        }
    }
    // Most index values are plain ASCII: matched without decoding them.
    if (plainAscii(utf8Value)) {
        return matchUnits(utf8Value);
    }
    return matchUnits(decodeAll(utf8Value));
}

template <typename Units> bool LikePattern::matchUnits(const Units& v) const {
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t starToken = std::string::npos;
    std::size_t starValue = 0;
    const std::size_t m = tokens_.size();
    while (j < v.size()) {
        if (i < m && tokens_[i].kind == Token::Star) {
            starToken = i++;
            starValue = j;
        } else if (i < m && tokenMatches(tokens_[i], unitAt(v, j))) {
            ++i;
            ++j;
        } else if (starToken != std::string::npos) {
            i = starToken + 1;
            j = ++starValue;
        } else {
            return false;
        }
    }
    while (i < m && tokens_[i].kind == Token::Star) {
        ++i;
    }
    return i == m;
}

} // namespace tvx::dao::internal
