/*
 * Converts between calendar dates with a time of day and day numbers held in a double, and reads
 * date literals into such numbers. Dates pass through a day count from 1970-01-01; oleFromCivil
 * subtracts kOleEpoch from that count and civilFromOle adds it back. The literal reader splits its
 * text into numbers and separators, decides from the separators which numbers are a date and which
 * a time, checks the ranges and leaves the arithmetic to oleFromCivil, which checks nothing
 * itself. Nothing is kept between calls.
 */
#include "platform/dao/internal/OleDate.h"

#include <cctype>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace tvx::dao::internal {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // The year is counted from 1 March, so January and February belong to the year before and a
    // leap day falls at the year's end. 1 March then has doy 0 and 1 January has doy 306.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of daysFromCivil, through the same 400-year eras of 146097 days and years that begin
// in March.
void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// This is -25569, so 1970-01-01 has the day number 25569.
const long long kOleEpoch = daysFromCivil(1899, 12, 30);

bool validDate(int y, int m, int d) {
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1) {
        return false;
    }
    static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // A century year is a leap year only when 400 divides it: 29 February passes for 2000 and
    // fails for 1900.
    return d <= len[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The count of digits decides, not the value: "29" becomes 2029, while "029" stays 29 and
// validDate then refuses it.
int widenYear(int y, std::size_t digits) {
    if (digits <= 2) {
        return y < 30 ? 2000 + y : 1900 + y;
    }
    return y;
}

} // namespace

double oleFromCivil(const CivilTime& t) {
    double day = static_cast<double>(
        daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) -
        kOleEpoch);
    double frac = (t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86400.0;
    // Before the epoch the time is subtracted, so that the whole part still names the day: day -1
    // at 06:00 gives -1.25, where adding would give -0.75 and lose the day.
    return day >= 0 ? day + frac : day - frac;
}

CivilTime civilFromOle(double ole) {
    double day = std::trunc(ole);
    double frac = std::fabs(ole - day);
    // Rounded, not cut off, because a time such as 08:00 is a third of a day and has no exact
    // binary fraction; cutting could give 07:59:59.
    long long seconds = std::llround(frac * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        day += ole >= 0 ? 1 : -1;
    }
    CivilTime t;
    civilFromDays(static_cast<long long>(day) + kOleEpoch, t.year, t.month, t.day);
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
    return t;
}

std::optional<double> parseDateLiteral(std::string_view text) {
    // Split into numbers and the separators between them.
    std::vector<int> nums;
    std::vector<std::size_t> digits;
    std::string seps;
    bool pm = false;
    bool am = false;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) {
            std::size_t start = i;
            int v = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                // Six digits are the most a number may have; a seventh ends the reading, so v
                // stays within 999999 and cannot overflow.
                if (i - start > 5) {
                    return std::nullopt;
                }
                v = v * 10 + (text[i] - '0');
                ++i;
            }
            nums.push_back(v);
            digits.push_back(i - start);
        } else if (c == '/' || c == '-' || c == ':' || c == '.') {
            seps.push_back(static_cast<char>(c));
            ++i;
        } else if (c == ' ') {
            seps.push_back(' ');
            while (i < text.size() && text[i] == ' ') {
                ++i;
            }
        } else if (std::isalpha(c)) {
            std::string word;
            while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) {
                word.push_back(
                    static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))));
                ++i;
            }
            if (word == "PM") {
                pm = true;
            } else if (word == "AM") {
                am = true;
            } else {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    // Separators between numbers only: drop leading/trailing blanks.
    std::string s;
    for (char c : seps) {
        // A run of blanks counts once and a leading one not at all. In "3 PM" the only separator
        // is the blank before the word, so s ends up empty.
        if (c != ' ' || (!s.empty() && s.back() != ' ')) {
            s.push_back(c);
        }
    }
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    CivilTime t;
    std::size_t n = 0;
    bool hasDate = false;
    // A colon as the first separator means a time, so "10:20:30" is not taken for a date although
    // it has three numbers.
    if (nums.size() >= 3 && !s.empty() && s[0] != ':') {
        char sep = s[0];
        if (s.size() < 2 || s[1] != sep) {
            return std::nullopt;
        }
        if (digits[0] >= 3) { // y-m-d
            t.year = nums[0];
            t.month = nums[1];
            t.day = nums[2];
        } else { // m/d/y
            t.month = nums[0];
            t.day = nums[1];
            t.year = widenYear(nums[2], digits[2]);
        }
        if (!validDate(t.year, t.month, t.day)) {
            return std::nullopt;
        }
        hasDate = true;
        n = 3;
        // Takes off the two date separators and the blank before the time: "1/2/2020 10:30" leaves
        // just ":" for the time check.
        s = s.substr(2);
        if (!s.empty() && s[0] == ' ') {
            s = s.substr(1);
        }
    }
    std::size_t timeParts = nums.size() - n;
    if (timeParts > 0) {
        if (timeParts > 3 || s.size() != timeParts - 1 ||
            s.find_first_not_of(':') != std::string::npos || timeParts < 2) {
            // A lone number is a time only with AM or PM: "3 PM" is 15:00, but "3" is nothing.
            if (!(timeParts == 1 && (am || pm))) {
                return std::nullopt;
            }
        }
        t.hour = nums[n];
        t.minute = timeParts > 1 ? nums[n + 1] : 0;
        t.second = timeParts > 2 ? nums[n + 2] : 0;
        if (pm || am) {
            if (t.hour < 1 || t.hour > 12) {
                return std::nullopt;
            }
            // The remainder turns 12 into 0 first, so 12 AM is hour 0 and 12 PM is hour 12.
            t.hour = (t.hour % 12) + (pm ? 12 : 0);
        }
        if (t.hour > 23 || t.minute > 59 || t.second > 59) {
            return std::nullopt;
        }
    } else if (!hasDate || am || pm) {
        // Without a time there must be a date, and AM or PM needs an hour to belong to; an empty
        // text ends here too.
        return std::nullopt;
    }
    // For a time alone the date is still CivilTime's default, day 0, so the result is the bare
    // fraction: noon is 0.5.
    return oleFromCivil(t);
}

double oleNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return oleFromCivil({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min, local.tm_sec});
}

} // namespace tvx::dao::internal
