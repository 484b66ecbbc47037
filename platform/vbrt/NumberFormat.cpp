/*
 * Turns a number into text through one string of decimal digits. FormatNumber has parse reduce the
 * pattern to place counts, flags and the literal text at both ends, scales the magnitude by the
 * fraction places, rounds it to a whole number and cuts its digits into integer and fraction.
 * Zeros are then dropped or added as the pattern asks, and the locale's signs go in last. For
 * 1234.5 with "###,##0.00" the digits "123450" become "1234" and "50".
 */
#include "platform/vbrt/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace tvx::vbrt {
namespace {

struct Picture {
    int minInteger = 0;    // count of '0' before the decimal point
    int minFraction = 0;   // count of '0' after it
    int maxFraction = 0;   // count of '0' and '#' after it
    bool grouping = false; // a ',' among the integer places
    bool hasPoint = false;
    std::string prefix; // literal text before the first place
    std::string suffix; // literal text after the last place
};

bool isPlace(char c) {
    return c == '0' || c == '#' || c == ',' || c == '.';
}

// Everything before the first place and after the last is literal, so "0 KB" has the suffix " KB".
// A pattern without places is all prefix.
Picture parse(std::string_view pattern) {
    Picture p;
    size_t first = 0;
    while (first < pattern.size() && !isPlace(pattern[first])) {
        ++first;
    }
    size_t last = pattern.size();
    while (last > first && !isPlace(pattern[last - 1])) {
        --last;
    }
    p.prefix = std::string(pattern.substr(0, first));
    p.suffix = std::string(pattern.substr(last));
    for (size_t i = first; i < last; ++i) {
        char c = pattern[i];
        if (c == '.') {
            p.hasPoint = true;
        } else if (c == ',') {
            if (!p.hasPoint) {
                p.grouping = true;
            }
        } else if (c == '0' || c == '#') {
            if (p.hasPoint) {
                ++p.maxFraction;
                // A '0' makes the places before it required too: ".#0" needs two digits, ".0#"
                // one.
                if (c == '0') {
                    p.minFraction = p.maxFraction;
                }
            } else if (c == '0') {
                ++p.minInteger;
            }
        }
    }
    return p;
}

} // namespace

QString FormatNumber(double value, std::string_view pattern, const QLocale& locale) {
    Picture p = parse(pattern);
    bool negative = value < 0;
    double scale = std::pow(10.0, p.maxFraction);
    // Half away from zero on the scaled magnitude; the tiny nudge keeps values
    // such as 1.005 (stored a hair below) from rounding the wrong way.
    double scaled = std::floor(std::fabs(value) * scale * (1.0 + 1e-15) + 0.5);
    // The largest double has 309 digits, so "%.0f" fits.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", scaled);
    std::string digits = buffer;
    // Leaves at least one integer digit to cut off: 0.05 with "0.00" is "5" here and becomes
    // "005".
    if (static_cast<int>(digits.size()) <= p.maxFraction) {
        digits.insert(0, static_cast<size_t>(p.maxFraction) + 1 - digits.size(), '0');
    }
    std::string integer = digits.substr(0, digits.size() - static_cast<size_t>(p.maxFraction));
    std::string fraction = digits.substr(digits.size() - static_cast<size_t>(p.maxFraction));
    while (static_cast<int>(fraction.size()) > p.minFraction && !fraction.empty() &&
           fraction.back() == '0') {
        fraction.pop_back();
    }
    // Leading zeros of the integer part are optional places ('#').
    size_t nonZero = integer.find_first_not_of('0');
    integer = nonZero == std::string::npos ? std::string() : integer.substr(nonZero);
    // Only pads, never cuts: 123456 with "00000" keeps its six digits.
    if (static_cast<int>(integer.size()) < p.minInteger) {
        integer.insert(0, static_cast<size_t>(p.minInteger) - integer.size(), '0');
    }

    QString out = QString::fromLatin1(p.prefix.data(), static_cast<qsizetype>(p.prefix.size()));
    // Judged on the rounded digits, so -0.001 with "0.00" gets no minus.
    bool notZero = integer.find_first_not_of('0') != std::string::npos ||
                   fraction.find_first_not_of('0') != std::string::npos;
    if (negative && notZero) {
        out += locale.negativeSign();
    }
    for (size_t i = 0; i < integer.size(); ++i) {
        // Counts from the right: 1234567 gets a sign before index 1 and index 4.
        if (p.grouping && i > 0 && (integer.size() - i) % 3 == 0) {
            out += locale.groupSeparator();
        }
        out += QLatin1Char(integer[i]);
    }
    // "0.##" gives "5" for 5, without a decimal sign; "0." keeps it.
    if (!fraction.empty()) {
        out += locale.decimalPoint();
        out += QString::fromLatin1(fraction.data(), static_cast<qsizetype>(fraction.size()));
    } else if (p.hasPoint && p.maxFraction == 0) {
        out += locale.decimalPoint();
    }
    out += QString::fromLatin1(p.suffix.data(), static_cast<qsizetype>(p.suffix.size()));
    return out;
}

} // namespace tvx::vbrt
