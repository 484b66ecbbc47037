#pragma once
// Patterns of the query language's LIKE: "*" any run of characters, "?" one
// character, "#" one digit, "[abc]" and "[a-z]" one character of a set,
// "[!...]" one character outside it, "[*]" a literal wildcard character.
// Letters compare without regard to case, as everywhere in the archive.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tvx::dao::internal {

class InvalidPattern : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class LikePattern {
  public:
    // Throws InvalidPattern for a "[" without its "]".
    explicit LikePattern(std::string_view utf8Pattern);

    bool matches(std::string_view utf8Value) const;

    // The characters before the first wildcard, and whether the pattern is
    // that text followed by nothing but "*" (or nothing at all).
    const std::string& literalPrefix() const { return prefix_; }
    bool isPrefixThenStar() const { return prefixThenStar_; }
    bool matchesEverything() const { return prefixThenStar_ && prefix_.empty() && hasStar_; }

  private:
    struct Range {
        char32_t low;
        char32_t high;
    };
    struct Token {
        enum Kind { Literal, AnyChar, Digit, Set, Star } kind = Literal;
        char32_t ch = 0; // folded literal
        bool negated = false;
        std::vector<Range> ranges;
    };
    bool tokenMatches(const Token& t, char32_t c) const;
    template <typename Units> bool matchUnits(const Units& value) const;
    // Whether the value's bytes settle the match without decoding it: a
    // pattern of plain ASCII letters and signs, then nothing but "*".
    enum class Quick { Match, NoMatch, Decode };
    Quick quickMatch(std::string_view utf8Value) const;

    std::vector<Token> tokens_;
    std::string prefix_;
    bool prefixThenStar_ = false;
    bool hasStar_ = false;
    // The upper-case ASCII literals of such a pattern; `quick_` false for
    // any other pattern.
    std::string quickUpper_;
    bool quick_ = false;
};

} // namespace tvx::dao::internal
