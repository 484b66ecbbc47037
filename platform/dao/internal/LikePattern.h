#pragma once
// Patterns of the query language's LIKE: "*" any run of characters, "?" one
// character, "#" one digit, "[abc]" and "[a-z]" one character of a set,
// "[!...]" one character outside it, "[*]" a literal wildcard character.
// Letters compare without regard to case, as everywhere in the archive.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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
    // The same, asking `keepGoing` now and then on a long value whether to
    // go on: nullopt when it said no. The time a match takes grows with
    // the value's length and the pattern's, never with their product,
    // except for a run of more than 64 pattern characters between stars
    // that holds a "?", "#" or set; that is where `keepGoing` matters.
    std::optional<bool> matches(std::string_view utf8Value,
                                const std::function<bool()>& keepGoing) const;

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
    // The tokens between two stars (or an end of the pattern): the value
    // holds them as one run of characters.
    struct Segment {
        std::size_t begin = 0; // index into tokens_
        std::size_t length = 0;
        bool literal = false;             // literals only: found with KMP
        std::vector<std::size_t> failure; // KMP's, for a literal segment
        // For a segment of at most 64 tokens: which tokens each character
        // of code page 1252 matches (bit i for token i), worked out when
        // first needed.
        mutable std::vector<std::uint64_t> masks;
        mutable std::vector<bool> known;
    };
    struct Stopped {};
    class Steps;

    bool tokenMatches(const Token& t, char32_t c) const;
    template <typename Units> bool matchUnits(const Units& value, Steps& steps) const;
    template <typename Units>
    bool matchesAt(const Segment& s, const Units& v, std::size_t at, Steps& steps) const;
    template <typename Units>
    std::size_t find(const Segment& s, const Units& v, std::size_t from, std::size_t to,
                     Steps& steps) const;
    std::uint64_t maskOf(const Segment& s, char32_t c) const;
    bool matchValue(std::string_view utf8Value, Steps& steps) const;
    // Whether the value's bytes settle the match without decoding it: a
    // pattern of plain ASCII letters and signs, then nothing but "*".
    enum class Quick { Match, NoMatch, Decode };
    Quick quickMatch(std::string_view utf8Value) const;

    std::vector<Token> tokens_;
    std::vector<Segment> segments_;
    bool leadingStar_ = false;
    bool trailingStar_ = false;
    std::string prefix_;
    bool prefixThenStar_ = false;
    bool hasStar_ = false;
    // The upper-case ASCII literals of such a pattern; `quick_` false for
    // any other pattern.
    std::string quickUpper_;
    bool quick_ = false;
};

} // namespace tvx::dao::internal
