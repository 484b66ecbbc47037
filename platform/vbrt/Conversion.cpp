#include "platform/vbrt/Conversion.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/vbrt/RuntimeError.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tvx::vbrt {
namespace {

bool isIgnoredBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int digitValue(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u >= 'A' && u <= 'F') {
        return u - 'A' + 10;
    }
    return -1;
}

// "&H1F" and "&O17": the value of the digits that follow, read until the
// first character that is not a digit of the base. Like the original, a
// 16-bit or 32-bit value that has its top bit set reads as negative.
double radixValue(std::string_view s, int base) {
    std::uint64_t value = 0;
    size_t digits = 0;
    for (char c : s) {
        int d = digitValue(c);
        if (d < 0 || d >= base) {
            break;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        if (++digits > 16 || value > 0xFFFFFFFFull) {
            throw RuntimeError(Overflow, "Overflow");
        }
    }
    if (value <= 0xFFFF && value >= 0x8000 && digits <= (base == 16 ? 4u : 6u)) {
        return static_cast<double>(static_cast<std::int16_t>(value));
    }
    if (value >= 0x80000000ull) {
        return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
    }
    return static_cast<double>(value);
}

// Length of the decimal number at the start of `s` (sign, digits, one point,
// exponent); 0 when there is none.
size_t decimalPrefix(std::string_view s, bool* sawDigit) {
    size_t i = 0;
    *sawDigit = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        *sawDigit = true;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            *sawDigit = true;
        }
    }
    if (*sawDigit && i < s.size()) {
        char e = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
        if (e == 'E' || e == 'D') {
            size_t j = i + 1;
            if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
                ++j;
            }
            size_t digitsStart = j;
            while (j < s.size() && isDigit(s[j])) {
                ++j;
            }
            if (j > digitsStart) {
                i = j;
            }
        }
    }
    return i;
}

std::string withoutBlanks(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (!isIgnoredBlank(c)) {
            s.push_back(c);
        }
    }
    return s;
}

double parseDecimal(std::string_view s, size_t length) {
    std::string number(s.substr(0, length));
    if (!number.empty() && number[0] == '+') {
        number.erase(0, 1); // from_chars takes no plus sign
    }
    for (char& c : number) {
        if (c == 'd' || c == 'D') {
            c = 'E';
        }
    }
    // from_chars ignores the process locale, which a desktop program sets
    // to the user's (a German locale would read "1.5" as 1).
    double value = 0;
    auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        throw RuntimeError(Overflow, "Overflow");
    }
    return value;
}

template <typename Int> Int roundedInto(double value) {
    if (std::isnan(value)) {
        throw RuntimeError(Overflow, "Overflow");
    }
    double r = std::nearbyint(value); // the default rounding mode: half to even
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max())) {
        throw RuntimeError(Overflow, "Overflow");
    }
    return static_cast<Int>(r);
}

} // namespace

double Val(std::string_view text) {
    std::string s = withoutBlanks(text);
    if (s.size() >= 2 && s[0] == '&') {
        char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
        if (kind == 'H') {
            return radixValue(std::string_view(s).substr(2), 16);
        }
        if (kind == 'O') {
            return radixValue(std::string_view(s).substr(2), 8);
        }
        return 0;
    }
    bool sawDigit = false;
    size_t n = decimalPrefix(s, &sawDigit);
    return sawDigit ? parseDecimal(s, n) : 0.0;
}

// The program's texts are code page 1252; a character outside it cannot be
// part of a number, so its '?' ends the number as the character would.
double Val(const QString& text) {
    return Val(codepage::fromQString(text, 1252));
}

bool IsNumeric(std::string_view text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && isIgnoredBlank(text[b])) {
        ++b;
    }
    while (e > b && isIgnoredBlank(text[e - 1])) {
        --e;
    }
    std::string_view s = text.substr(b, e - b);
    if (s.size() >= 3 && s[0] == '&') {
        char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
        int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
        if (base == 0) {
            return false;
        }
        for (char c : s.substr(2)) {
            int d = digitValue(c);
            if (d < 0 || d >= base) {
                return false;
            }
        }
        return true;
    }
    bool sawDigit = false;
    return !s.empty() && decimalPrefix(s, &sawDigit) == s.size() && sawDigit;
}

bool IsNumeric(const QString& text) {
    return IsNumeric(codepage::fromQString(text, 1252));
}

std::int16_t CInt(double value) {
    return roundedInto<std::int16_t>(value);
}

std::int32_t CLng(double value) {
    return roundedInto<std::int32_t>(value);
}

} // namespace tvx::vbrt
