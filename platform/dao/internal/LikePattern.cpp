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

    // The runs between the stars.
    leadingStar_ = !tokens_.empty() && tokens_.front().kind == Token::Star;
    trailingStar_ = !tokens_.empty() && tokens_.back().kind == Token::Star;
    for (std::size_t i = 0; i < tokens_.size();) {
        if (tokens_[i].kind == Token::Star) {
            ++i;
            continue;
        }
        Segment seg;
        seg.begin = i;
        seg.literal = true;
        while (i < tokens_.size() && tokens_[i].kind != Token::Star) {
            seg.literal = seg.literal && tokens_[i].kind == Token::Literal;
            ++i;
        }
        seg.length = i - seg.begin;
        if (seg.literal) {
            // KMP's failure function: the longest proper border of each
            // prefix of the run.
            seg.failure.assign(seg.length, 0);
            std::size_t k = 0;
            for (std::size_t q = 1; q < seg.length; ++q) {
                while (k > 0 && tokens_[seg.begin + q].ch != tokens_[seg.begin + k].ch) {
                    k = seg.failure[k - 1];
                }
                if (tokens_[seg.begin + q].ch == tokens_[seg.begin + k].ch) {
                    ++k;
                }
                seg.failure[q] = k;
            }
        } else if (seg.length <= 64) {
            seg.masks.assign(256, 0);
            seg.known.assign(256, false);
        }
        segments_.push_back(std::move(seg));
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

// Counts the steps of a match and asks the caller's question every so
// many of them.
class LikePattern::Steps {
  public:
    explicit Steps(const std::function<bool()>* keepGoing) : keepGoing_(keepGoing) {}
    void take(std::size_t n = 1) {
        count_ += n;
        if (count_ >= kAsk) {
            count_ = 0;
            if (keepGoing_ != nullptr && *keepGoing_ && !(*keepGoing_)()) {
                throw Stopped{};
            }
        }
    }

  private:
    static constexpr std::size_t kAsk = std::size_t{1} << 18;
    const std::function<bool()>* keepGoing_;
    std::size_t count_ = 0;
};

bool LikePattern::matches(std::string_view utf8Value) const {
    Steps steps(nullptr);
    return matchValue(utf8Value, steps);
}

std::optional<bool> LikePattern::matches(std::string_view utf8Value,
                                         const std::function<bool()>& keepGoing) const {
    Steps steps(&keepGoing);
    try {
        return matchValue(utf8Value, steps);
    } catch (const Stopped&) {
        return std::nullopt;
    }
}

bool LikePattern::matchValue(std::string_view utf8Value, Steps& steps) const {
    if (quick_) {
        const Quick q = quickMatch(utf8Value);
        if (q != Quick::Decode) {
            return q == Quick::Match;
        }
    }
    // Most index values are plain ASCII: matched without decoding them.
    if (plainAscii(utf8Value)) {
        return matchUnits(utf8Value, steps);
    }
    return matchUnits(decodeAll(utf8Value), steps);
}

std::uint64_t LikePattern::maskOf(const Segment& s, char32_t c) const {
    auto work = [&] {
        std::uint64_t mask = 0;
        for (std::size_t i = 0; i < s.length; ++i) {
            if (tokenMatches(tokens_[s.begin + i], c)) {
                mask |= std::uint64_t{1} << i;
            }
        }
        return mask;
    };
    if (c >= 256) {
        return work();
    }
    if (!s.known[c]) {
        s.masks[c] = work();
        s.known[c] = true;
    }
    return s.masks[c];
}

// Whether the run `s` stands in the value at `at` (which leaves room for it).
template <typename Units>
bool LikePattern::matchesAt(const Segment& s, const Units& v, std::size_t at, Steps& steps) const {
    for (std::size_t i = 0; i < s.length; ++i) {
        if (!tokenMatches(tokens_[s.begin + i], unitAt(v, at + i))) {
            return false;
        }
    }
    steps.take(s.length);
    return true;
}

// Where the run `s` first stands wholly inside [from, to) of the value, or
// npos.
template <typename Units>
std::size_t LikePattern::find(const Segment& s, const Units& v, std::size_t from, std::size_t to,
                              Steps& steps) const {
    if (to < from || to - from < s.length) {
        return std::string::npos;
    }
    if (s.literal) {
        // Knuth-Morris-Pratt over the folded characters: each value
        // character is looked at a bounded number of times.
        std::size_t k = 0;
        for (std::size_t i = from; i < to; ++i) {
            const char32_t c = upperOf1252(unitAt(v, i));
            while (k > 0 && c != tokens_[s.begin + k].ch) {
                k = s.failure[k - 1];
            }
            if (c == tokens_[s.begin + k].ch) {
                ++k;
            }
            if (k == s.length) {
                return i + 1 - s.length;
            }
            steps.take();
        }
        return std::string::npos;
    }
    if (s.length <= 64) {
        // Shift-And: bit i of `state` says the run's first i + 1 tokens end
        // at the character just read.
        const std::uint64_t done = std::uint64_t{1} << (s.length - 1);
        std::uint64_t state = 0;
        for (std::size_t i = from; i < to; ++i) {
            state = ((state << 1) | 1U) & maskOf(s, unitAt(v, i));
            if ((state & done) != 0) {
                return i + 1 - s.length;
            }
            steps.take();
        }
        return std::string::npos;
    }
    for (std::size_t at = from; at + s.length <= to; ++at) {
        if (matchesAt(s, v, at, steps)) {
            return at;
        }
        steps.take(s.length);
    }
    return std::string::npos;
}

// The runs between the stars are found one after the other, each as early
// as it stands: a run that stands later leaves the runs after it no more
// room than the earliest would. The first run is held to the start and the
// last to the end unless a star stands there.
template <typename Units> bool LikePattern::matchUnits(const Units& v, Steps& steps) const {
    const std::size_t n = v.size();
    if (!hasStar_) {
        if (n != tokens_.size()) {
            return false;
        }
        return segments_.empty() || matchesAt(segments_.front(), v, 0, steps);
    }
    std::size_t from = 0;
    std::size_t to = n;
    std::size_t first = 0;
    std::size_t last = segments_.size();
    if (!leadingStar_) {
        const Segment& s = segments_.front();
        if (s.length > n || !matchesAt(s, v, 0, steps)) {
            return false;
        }
        from = s.length;
        first = 1;
    }
    if (!trailingStar_) {
        const Segment& s = segments_.back();
        if (s.length > to - from || !matchesAt(s, v, n - s.length, steps)) {
            return false;
        }
        to = n - s.length;
        --last;
    }
    for (std::size_t k = first; k < last; ++k) {
        const std::size_t at = find(segments_[k], v, from, to, steps);
        if (at == std::string::npos) {
            return false;
        }
        from = at + segments_[k].length;
    }
    return true;
}

} // namespace tvx::dao::internal
