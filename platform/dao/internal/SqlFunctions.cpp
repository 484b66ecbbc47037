/*
 * Supplies the collation and the text, number and date functions that SQL on a connection can
 * call. registerArchiveFunctions hands them to SQLite from one table; SQLite then calls them back
 * with its argument values, and each answers through the context it is given. Apart from tvx_cat,
 * a Null argument gives a Null result. Functions that count characters decode the UTF-8 into code
 * points first. tvx_like is the one that keeps something between calls, its compiled pattern, and
 * the one that needs the owning Connection.
 */
#include "platform/dao/internal/SqlFunctions.h"

#include "platform/codepage/Utf8.h"
#include "platform/dao/internal/Collation.h"
#include "platform/dao/internal/Connection.h"
#include "platform/dao/internal/LikePattern.h"
#include "platform/vbrt/OleDate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tvx::dao::internal {
namespace {

using codepage::appendUtf8;
using codepage::decodeUtf8;

// The text must be asked for before the byte count, because sqlite3_value_text may convert a
// number to text and the count has to belong to that text. The view points into SQLite's memory,
// so it must not outlive the call. Null gives an empty view.
std::string_view textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p == nullptr ? std::string_view()
                        : std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v)));
}

void resultText(sqlite3_context* ctx, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes before this returns; callers pass strings that
    // die with their own call.
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            return true;
        }
    }
    return false;
}

// SQLite passes byte lengths and texts without a closing zero, so the views are built from both.
int collate(void*, int na, const void* a, int nb, const void* b) {
    return compareText(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
                       std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
}

// tvx_like(pattern, value): the query language's LIKE.
void likeFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // SQLite keeps this data for as long as the pattern argument stays the same constant, so a
    // query over many rows compiles its pattern once. It is null on the first call and whenever
    // the pattern varies from row to row.
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    // A kept pattern was compiled from this same pattern argument, which was
    // not Null: only the value can be.
    if (pattern != nullptr ? sqlite3_value_type(argv[1]) == SQLITE_NULL : anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Owns the pattern when SQLite did not keep it, and lives to the end of the call because the
    // match below still uses it.
    std::unique_ptr<LikePattern> once;
    if (pattern == nullptr) {
        try {
            auto owned = std::make_unique<LikePattern>(textOf(argv[0]));
            sqlite3_set_auxdata(ctx, 0, owned.release(),
                                [](void* p) { delete static_cast<LikePattern*>(p); });
            // set_auxdata may free the pattern at once; fetch it back.
            pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
            if (pattern == nullptr) {
                once = std::make_unique<LikePattern>(textOf(argv[0]));
                pattern = once.get();
            }
        } catch (const InvalidPattern&) {
            // The exception must not travel through SQLite's C frames, so a bad pattern becomes an
            // SQL error here.
            sqlite3_result_error(ctx, "Invalid pattern string", -1);
            return;
        }
    }
    auto* owner = static_cast<Connection*>(sqlite3_user_data(ctx));
    // With a budget the match asks keepGoing as it runs and returns an empty optional when told to
    // stop. Without an owner or a budget it runs to its end and the optional is always filled.
    const std::optional<bool> matched =
        owner != nullptr && owner->budgeted()
            ? pattern->matches(textOf(argv[1]), [owner] { return owner->keepGoing(); })
            : std::optional<bool>(pattern->matches(textOf(argv[1])));
    if (!matched) {
        // The statement's budget is spent: it stops as it would between
        // two steps of the engine.
        sqlite3_interrupt(sqlite3_context_db_handle(ctx));
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, *matched ? 1 : 0);
}

// tvx_cat(a, b): "&" joins texts; Null counts as empty unless both are Null.
void catFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The types are read before textOf, since a conversion to text can change what
    // sqlite3_value_type reports.
    bool n0 = sqlite3_value_type(argv[0]) == SQLITE_NULL;
    bool n1 = sqlite3_value_type(argv[1]) == SQLITE_NULL;
    if (n0 && n1) {
        sqlite3_result_null(ctx);
        return;
    }
    // A single Null adds nothing, because textOf gives an empty view for it: Null and 'ab' make
    // 'ab'.
    std::string s(textOf(argv[0]));
    s += textOf(argv[1]);
    resultText(ctx, s);
}

std::u32string decode(std::string_view s) {
    std::u32string out;
    std::size_t pos = 0;
    while (pos < s.size()) {
        // decodeUtf8 moves pos past the character it read, which is what brings the loop to its
        // end.
        out.push_back(decodeUtf8(s, pos));
    }
    return out;
}

std::string encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        appendUtf8(out, c);
    }
    return out;
}

void rightFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    std::u32string s = decode(textOf(argv[0]));
    sqlite3_int64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        sqlite3_result_error(ctx, "Invalid procedure call", -1);
        return;
    }
    // A negative count was refused above, so the cast cannot turn into a huge number. A count
    // beyond the length takes the whole text; 'Müller' with 3 has 6 characters, so the cut starts
    // at index 3 and gives 'ler'.
    std::size_t take = std::min<std::size_t>(s.size(), static_cast<std::size_t>(n));
    resultText(ctx, encode(s.substr(s.size() - take)));
}

void ucaseFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // instrFn folds its texts with the same upperText, so both agree on which letters are equal.
    resultText(ctx, upperText(textOf(argv[0])));
}

void lcaseFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, lowerText(textOf(argv[0])));
}

// tvx_instr(start, text, sought): 1-based position, 0 when absent; letters
// compare without case.
void instrFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_int64 start = sqlite3_value_int64(argv[0]);
    if (start < 1) {
        sqlite3_result_error(ctx, "Invalid procedure call", -1);
        return;
    }
    // Both texts are folded to capitals and decoded, so positions count characters, not bytes.
    // Start 3, 'Banana' and 'an' search BANANA from index 2, find AN at index 3 and return 4.
    std::u32string hay = decode(upperText(textOf(argv[1])));
    std::u32string needle = decode(upperText(textOf(argv[2])));
    // A start one past the last character is still searched, and an empty sought text is found
    // there; anything further gives 0 without a search.
    if (static_cast<std::size_t>(start) > hay.size() + 1) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    auto pos = hay.find(needle, static_cast<std::size_t>(start - 1));
    sqlite3_result_int64(ctx,
                         pos == std::u32string::npos ? 0 : static_cast<sqlite3_int64>(pos + 1));
}

// tvx_val(text): the number at the start of a text, blanks ignored, 0 when none.
void valFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Collects the characters that can belong to a number and stops at the first that cannot.
    // Blanks are skipped even between digits, so ' 12 34abc' collects '1234'.
    std::string digits;
    bool seenDigit = false;
    bool seenPoint = false;
    bool seenExp = false;
    for (char c : textOf(argv[0])) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            continue;
        }
        // A sign fits in two places, at the very start or right after the exponent letter; '5-3'
        // therefore stops at the minus and gives 5.
        if ((c == '-' || c == '+') && (digits.empty() || (seenExp && (digits.back() == 'e')))) {
            digits.push_back(c);
        } else if (c >= '0' && c <= '9') {
            digits.push_back(c);
            seenDigit = true;
        } else if (c == '.' && !seenPoint && !seenExp) {
            digits.push_back(c);
            seenPoint = true;
        } else if ((c == 'e' || c == 'E') && seenDigit && !seenExp) {
            // Stored in lower case whichever was written, as the sign test above looks for 'e'
            // alone.
            digits.push_back('e');
            seenExp = true;
        } else {
            break;
        }
    }
    // A lone sign or point has no digit and counts as 0. An exponent letter with no digits after
    // it is left unread by strtod, so '1e' gives 1.
    double v = seenDigit ? std::strtod(digits.c_str(), nullptr) : 0.0;
    // Whole values go back as integers, so '12.0' gives 12 and '12.5' stays real. The bound lies
    // below 2^53, up to which a double holds every whole number exactly, and it also keeps
    // infinity away from the cast.
    if (v == std::floor(v) && std::fabs(v) < 9e15) {
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    } else {
        sqlite3_result_double(ctx, v);
    }
}

// tvx_clng(x): whole number, halves to even.
void clngFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // nearbyint follows the current rounding mode, by default to the nearest even number on a tie:
    // 2.5 gives 2 and 3.5 gives 4.
    sqlite3_result_int64(ctx,
                         static_cast<sqlite3_int64>(std::nearbyint(sqlite3_value_double(argv[0]))));
}

void intFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Rounds down, not towards zero: -2.5 gives -3.
    double v = std::floor(sqlite3_value_double(argv[0]));
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
}

void powFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite stores a NaN result as Null, so a negative base with a fractional exponent yields
    // Null.
    sqlite3_result_double(ctx,
                          std::pow(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])));
}

// tvx_str(x): a number as text with a leading blank for non-negative values.
void strFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string s(textOf(argv[0]));
    if (s.empty() || s[0] != '-') {
        s.insert(s.begin(), ' ');
    }
    resultText(ctx, s);
}

// The local date and time in whole seconds, as the engine's Now() gives it.
double oleNow() {
    // The clock is read once, so date and time belong to the same moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    return vbrt::JoinOleDate(now.date(), QTime(t.hour(), t.minute(), t.second()));
}

void nowFn(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_double(ctx, oleNow());
}

void dateFn(sqlite3_context* ctx, int, sqlite3_value**) {
    // The whole part of a day number is the date and the fraction is the time: 45000.75 becomes
    // 45000.
    sqlite3_result_double(ctx, std::floor(oleNow()));
}

// tvx_datepart(kind, day number): 1 year, 2 month, 3 day, 4 hour, 5 minute,
// 6 second, 7 weekday (1 = Sunday). Null for a day number that names no
// date of the years 100 to 9999.
void datePartFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    auto parts = vbrt::SplitOleDate(sqlite3_value_double(argv[1]), vbrt::OleTimeRounding::Second);
    if (!parts) {
        sqlite3_result_null(ctx);
        return;
    }
    int result = 0;
    switch (sqlite3_value_int(argv[0])) {
    case 1:
        result = parts->date.year();
        break;
    case 2:
        result = parts->date.month();
        break;
    case 3:
        result = parts->date.day();
        break;
    case 4:
        result = parts->time.hour();
        break;
    case 5:
        result = parts->time.minute();
        break;
    case 6:
        result = parts->time.second();
        break;
    default:
        // Each kind other than 1 to 6 ends up here, not just 7. Qt numbers Saturday 6, which gives
        // 6 % 7 + 1 = 7.
        result = parts->date.dayOfWeek() % 7 + 1; // Monday 1 .. Sunday 7 to Sunday 1
        break;
    }
    sqlite3_result_int(ctx, result);
}

// DateSerial: months outside 1-12 roll into neighbouring years, days into
// months. Null when the first of the month lies outside the years 100 to 9999.
void dateSerialFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Held in 64 bits so that the month arithmetic below cannot overflow for any int argument.
    long long y = sqlite3_value_int(argv[0]);
    long long m = sqlite3_value_int(argv[1]);
    const int d = sqlite3_value_int(argv[2]);
    // The year must be worked out while m still holds the month as given. Division truncates
    // towards zero, so months below 1 need their own formula: month 14 adds 13 / 12 = 1 year and
    // becomes 2, month 0 takes off 12 / 12 = 1 year and becomes 12.
    y += (m - 1) >= 0 ? (m - 1) / 12 : -((12 - m) / 12);
    m = ((m - 1) % 12 + 12) % 12 + 1;
    if (y < 100 || y > 9999) {
        sqlite3_result_null(ctx);
        return;
    }
    const double first = vbrt::JoinOleDate(QDate(static_cast<int>(y), static_cast<int>(m), 1));
    // Counting from the first lets the day run over either end of the month: day 0 is the last day
    // of the month before, and day 31 of April is 1 May.
    sqlite3_result_double(ctx, first + (d - 1));
}

// args is the exact argument count. SQLite refuses a call with another count, which is why the
// functions index argv without checking.
struct FunctionDef {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

} // namespace

void registerArchiveFunctions(sqlite3* db, Connection* owner) {
    sqlite3_create_collation_v2(db, kCollationName, SQLITE_UTF8, nullptr, &collate, nullptr);
    static const FunctionDef defs[] = {
        {"tvx_like", 2, likeFn, true},
        {"tvx_cat", 2, catFn, true},
        {"tvx_right", 2, rightFn, true},
        {"tvx_ucase", 1, ucaseFn, true},
        {"tvx_lcase", 1, lcaseFn, true},
        {"tvx_instr", 3, instrFn, true},
        {"tvx_val", 1, valFn, true},
        {"tvx_clng", 1, clngFn, true},
        {"tvx_int", 1, intFn, true},
        {"tvx_pow", 2, powFn, true},
        {"tvx_str", 1, strFn, true},
        {"tvx_now", 0, nowFn, false},
        {"tvx_date", 0, dateFn, false},
        {"tvx_datepart", 2, datePartFn, true},
        {"tvx_dateserial", 3, dateSerialFn, true},
    };
    for (const auto& d : defs) {
        // The clock functions go without SQLITE_DETERMINISTIC, since that flag lets SQLite reuse a
        // result for equal arguments.
        int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
        // likeFn alone reads the user data. No destructor is given, so SQLite does not own the
        // Connection, and it has to stay alive as long as the function can be called.
        sqlite3_create_function_v2(db, d.name, d.args, flags,
                                   d.fn == likeFn ? static_cast<void*>(owner) : nullptr, d.fn,
                                   nullptr, nullptr, nullptr);
    }
}

} // namespace tvx::dao::internal
