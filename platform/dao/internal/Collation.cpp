/*
 * Orders UTF-8 text by turning characters into one or two weighted units and comparing the unit
 * sequences. compareText goes through the primary weights of both texts first and turns to the
 * accents only on a tie; two ASCII texts take a shorter path with the same result. prefixRange
 * uses the weights in reverse: it raises the last weight of a prefix by one step and writes the
 * weights back as characters. The mapping from character to weight and the one from weight to
 * character must therefore stay in step.
 */
#include "platform/dao/internal/Collation.h"

#include "platform/codepage/Cp1252.h"
#include "platform/codepage/Utf8.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tvx::dao::internal {
namespace {

using codepage::appendUtf8;
using codepage::byteOf1252;
using codepage::codePointOf1252;
using codepage::decodeUtf8;

// A character sorts by one or two units: a primary weight (the letter,
// digit or symbol) and a secondary one (the accent), compared only when all
// primary weights agree.
struct Unit {
    std::uint32_t primary = 0;
    std::uint8_t secondary = 0;
};

// The numbers are the order of accents on one letter: plain is 0 and comes first, à (1) comes
// before ä (5). Renumbering them would leave indexes built with the old order unsorted.
enum Accent : std::uint8_t {
    kPlain = 0,
    kGrave,
    kAcute,
    kCircumflex,
    kTilde,
    kDiaeresis,
    kRing,
    kCedilla,
    kStroke,
    kCaron,
    kLigature,
    kHook,
    kEth,
};

// The ranges must not overlap: symbols weigh less than 0x100, digits take 0x800 to 0x809, letters
// 0x1000 to 0x1032 in steps of two with Þ behind Z at 0x1034, and characters outside the code page
// start above 0x10000.
constexpr std::uint32_t kDigitBase = 0x800;
constexpr std::uint32_t kLetterBase = 0x1000;
constexpr std::uint32_t kThorn = kLetterBase + 26 * 2;
constexpr std::uint32_t kForeignBase = 0x10000;

constexpr std::uint32_t letter(char upper) {
    return kLetterBase + static_cast<std::uint32_t>(upper - 'A') * 2;
}

struct CharUnits {
    Unit first;
    Unit second; // primary 0 when the character has one unit
};

// Latin-1 letters 0xC0-0xDF: base letter (or two for ligatures) and accent.
struct Latin {
    char base;
    char base2;
    Accent accent;
};
constexpr std::array<Latin, 32> kLatin = {{
    {'A', 0, kGrave},      {'A', 0, kAcute}, {'A', 0, kCircumflex}, {'A', 0, kTilde},
    {'A', 0, kDiaeresis},  {'A', 0, kRing},  {'A', 'E', kLigature}, {'C', 0, kCedilla},
    {'E', 0, kGrave},      {'E', 0, kAcute}, {'E', 0, kCircumflex}, {'E', 0, kDiaeresis},
    {'I', 0, kGrave},      {'I', 0, kAcute}, {'I', 0, kCircumflex}, {'I', 0, kDiaeresis},
    {'D', 0, kEth},        {'N', 0, kTilde}, {'O', 0, kGrave},      {'O', 0, kAcute},
    {'O', 0, kCircumflex}, {'O', 0, kTilde}, {'O', 0, kDiaeresis},  {0, 0, kPlain}, // × is a symbol
    {'O', 0, kStroke},     {'U', 0, kGrave}, {'U', 0, kAcute},      {'U', 0, kCircumflex},
    {'U', 0, kDiaeresis},  {'Y', 0, kAcute}, {0, 0, kPlain},        {'S', 'S', kLigature}, // Þ, ß
}};

CharUnits unitsOf(char32_t cp) {
    auto one = [](std::uint32_t p, std::uint8_t s = kPlain) { return CharUnits{{p, s}, {}}; };
    auto two = [](char a, char b) {
        return CharUnits{{letter(a), kLigature}, {letter(b), kLigature}};
    };
    if (cp < 0x80) {
        if (cp >= 'a' && cp <= 'z') {
            return one(letter(static_cast<char>(cp - 0x20)));
        }
        if (cp >= 'A' && cp <= 'Z') {
            return one(letter(static_cast<char>(cp)));
        }
        if (cp >= '0' && cp <= '9') {
            return one(kDigitBase + (cp - '0'));
        }
        return one(cp);
    }
    if (cp >= 0xC0 && cp <= 0xFF) {
        // These cases come before the table lookup because their rows hold no letter, or because ÿ
        // (0xFF) would land on the row of ß.
        if (cp == 0xDE || cp == 0xFE) {
            return one(kThorn);
        }
        if (cp == 0xD7 || cp == 0xF7) {
            return one(cp);
        }
        if (cp == 0xFF) {
            return one(letter('Y'), kDiaeresis);
        }
        if (cp == 0xDF) {
            return two('S', 'S');
        }
        // Lower case lies 0x20 above upper case, so the mask folds both onto one row: ä is 0xE4,
        // less 0xC0 is 0x24, masked it is 4, the row of A with diaeresis.
        const Latin& l = kLatin[(cp - 0xC0) & 0x1F];
        if (l.base2 != 0) {
            return two(l.base, l.base2);
        }
        return one(letter(l.base), l.accent);
    }
    // These letters belong to code page 1252 but have code points outside Latin-1, so the table
    // above cannot reach them.
    switch (cp) {
    case 0x0160:
    case 0x0161:
        return one(letter('S'), kCaron);
    case 0x017D:
    case 0x017E:
        return one(letter('Z'), kCaron);
    case 0x0178:
        return one(letter('Y'), kDiaeresis);
    case 0x0152:
    case 0x0153:
        return two('O', 'E');
    case 0x0192:
        return one(letter('F'), kHook);
    default:
        break;
    }
    if (auto b = byteOf1252(cp)) {
        return one(*b); // a symbol of the code page sorts by its byte
    }
    return one(kForeignBase + cp);
}

// Walks the units of a UTF-8 text.
class UnitReader {
  public:
    // Only a view is kept: the text has to outlive the reader.
    explicit UnitReader(std::string_view s) : s_(s) {}
    bool next(Unit& out) {
        // The second unit of a ligature waits here for the next call, so æ is delivered as A and
        // then E.
        if (pending_) {
            out = *pending_;
            pending_.reset();
            return true;
        }
        if (pos_ >= s_.size()) {
            return false;
        }
        CharUnits u = unitsOf(decodeUtf8(s_, pos_));
        out = u.first;
        if (u.second.primary != 0) {
            pending_ = u.second;
        }
        return true;
    }

  private:
    std::string_view s_;
    std::size_t pos_ = 0;
    std::optional<Unit> pending_;
};

// Pairs the units of both texts by position and lets the first differing key decide. When one text
// runs out first, it is the smaller one, so "ab" sorts before "abc".
template <typename Key> int compareLevel(std::string_view a, std::string_view b, Key key) {
    UnitReader ra(a);
    UnitReader rb(b);
    Unit ua;
    Unit ub;
    for (;;) {
        bool ha = ra.next(ua);
        bool hb = rb.next(ub);
        if (!ha || !hb) {
            return ha ? 1 : hb ? -1 : 0;
        }
        auto ka = key(ua);
        auto kb = key(ub);
        if (ka != kb) {
            return ka < kb ? -1 : 1;
        }
    }
}

bool isAscii(std::string_view s) {
    // Without the cast a signed char would be negative for bytes from 0x80 on and pass the test.
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Primary weights of the characters that stand for themselves in a bound.
const std::vector<std::uint32_t>& representableWeights() {
    // Built once, at the first call. Upper case, lower case and accented forms share a primary
    // weight (A, a and À are all 0x1000), hence the removal of duplicates after sorting.
    static const std::vector<std::uint32_t> weights = [] {
        std::vector<std::uint32_t> w;
        for (int b = 0; b < 256; ++b) {
            w.push_back(unitsOf(codePointOf1252(static_cast<unsigned char>(b))).first.primary);
        }
        std::sort(w.begin(), w.end());
        w.erase(std::unique(w.begin(), w.end()), w.end());
        return w;
    }();
    return weights;
}

// The character whose only unit has this plain primary weight.
char32_t representative(std::uint32_t w) {
    if (w >= kForeignBase) {
        return w - kForeignBase;
    }
    if (w >= kLetterBase) {
        // Halving undoes the step of two: 0x1004 gives 'A' + 2, which is C. Þ needs its own case,
        // since 'A' + 26 would be a bracket.
        return w == kThorn ? U'\u00DE' : static_cast<char32_t>('A' + (w - kLetterBase) / 2);
    }
    if (w >= kDigitBase) {
        return static_cast<char32_t>('0' + (w - kDigitBase));
    }
    return codePointOf1252(static_cast<unsigned char>(w));
}

// The next weight that a character can really have, not simply w + 1: Z (0x1032) leads to Þ
// (0x1034), and 9 (0x809) leads to A (0x1000). Outside the code page it is the next code point,
// jumping over the surrogates, which UTF-8 cannot encode; U+10FFFF has none.
std::optional<std::uint32_t> successor(std::uint32_t w) {
    if (w >= kForeignBase) {
        char32_t cp = w - kForeignBase + 1;
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xE000;
        }
        if (cp > 0x10FFFF) {
            return std::nullopt;
        }
        return kForeignBase + cp;
    }
    const auto& weights = representableWeights();
    auto it = std::upper_bound(weights.begin(), weights.end(), w);
    if (it != weights.end()) {
        return *it;
    }
    return kForeignBase + 0x80; // the first character outside the code page
}

} // namespace

int compareText(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b)) {
        // Plain ASCII has no accents: one level decides.
        std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t pa = unitsOf(static_cast<unsigned char>(a[i])).first.primary;
            std::uint32_t pb = unitsOf(static_cast<unsigned char>(b[i])).first.primary;
            if (pa != pb) {
                return pa < pb ? -1 : 1;
            }
        }
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }
    int c = compareLevel(a, b, [](const Unit& u) { return u.primary; });
    if (c != 0) {
        return c;
    }
    // Reached only when all primary weights agree, so both texts have the same number of units
    // here and a difference can only come from an accent.
    return compareLevel(a, b, [](const Unit& u) { return u.secondary; });
}

namespace {
template <typename Map> std::string mapText(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        appendUtf8(out, map(decodeUtf8(s, pos)));
    }
    return out;
}
} // namespace

std::string upperText(std::string_view s) {
    return mapText(s, codepage::upperOf1252);
}
std::string lowerText(std::string_view s) {
    return mapText(s, codepage::lowerOf1252);
}

// Works on units, not bytes: "ab" gives the bounds "AB" and "AC", and "ß" gives "SS" and "ST".
std::optional<PrefixRange> prefixRange(std::string_view prefix) {
    std::vector<std::uint32_t> primaries;
    UnitReader reader(prefix);
    Unit u;
    while (reader.next(u)) {
        primaries.push_back(u.primary);
    }
    if (primaries.empty()) {
        return std::nullopt;
    }
    PrefixRange range;
    // The bound is written with plain characters, whose secondary weight is 0, so accented forms
    // of the prefix cannot sort below it.
    for (std::uint32_t p : primaries) {
        appendUtf8(range.lower, representative(p));
    }
    // The first text past every text with this prefix: the prefix with its
    // last unit raised by one step; a unit without a successor carries over.
    while (!primaries.empty()) {
        if (auto next = successor(primaries.back())) {
            primaries.back() = *next;
            std::string upper;
            for (std::uint32_t p : primaries) {
                appendUtf8(upper, representative(p));
            }
            range.upper = std::move(upper);
            break;
        }
        // With the last unit gone, the one before it is raised instead: "a" followed by U+10FFFF
        // gets the upper bound "B". If no unit can be raised, upper stays empty.
        primaries.pop_back();
    }
    return range;
}

} // namespace tvx::dao::internal
