/*
 * Reads a date or time text in two passes: the first splits it into numbers, separators and an AM
 * or PM mark, the second decides from their count and pattern which numbers are the date and which
 * the time. A text that fits no pattern, or names an impossible date or hour, gives nullopt
 * instead of an error.
 */
#include "platform/dao/internal/DateLiteral.h"

#include "platform/vbrt/OleDate.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace tvx::dao::internal {
namespace {

// The defaults are 1899-12-30, day zero of OLE dates, so a time alone yields just a fraction of a
// day: 6:00 gives 0.25.
struct CivilTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

bool validDate(int y, int m, int d) {
    return y >= 100 && y <= 9999 && QDate::isValid(y, m, d);
}

// Goes by the digits written, not the value: 29 becomes 2029 and 30 becomes 1930, but 099 stays 99
// and validDate then refuses it.
int widenYear(int y, std::size_t digits) {
    if (digits <= 2) {
        return y < 30 ? 2000 + y : 1900 + y;
    }
    return y;
}

} // namespace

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
                // A seventh digit gives nullopt, which keeps v far below int overflow.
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
    // For 3/1/2001 12:00 PM the separators "// : " become "// :"; the blank before PM must go, or
    // the separator count of the time would not fit.
    for (char c : seps) {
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
    if (nums.size() >= 3 && !s.empty() && s[0] != ':') {
        char sep = s[0];
        if (s.size() < 2 || s[1] != sep) {
            return std::nullopt;
        }
        // The digit count picks the order: 2001-03-01 is read year first, while 01-02-03 is
        // January 2, 2003.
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
        s = s.substr(2);
        if (!s.empty() && s[0] == ' ') {
            s = s.substr(1);
        }
    }
    std::size_t timeParts = nums.size() - n;
    if (timeParts > 0) {
        // Two or three time numbers need exactly one colon between neighbours. A single number
        // passes only with AM or PM, as in 5 PM.
        if (timeParts > 3 || s.size() != timeParts - 1 ||
            s.find_first_not_of(':') != std::string::npos || timeParts < 2) {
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
            // 12 AM becomes 0, 12 PM stays 12 and 5 PM becomes 17.
            t.hour = (t.hour % 12) + (pm ? 12 : 0);
        }
        if (t.hour > 23 || t.minute > 59 || t.second > 59) {
            return std::nullopt;
        }
    } else if (!hasDate || am || pm) {
        // An AM or PM without a time is refused even after a valid date.
        return std::nullopt;
    }
    return vbrt::JoinOleDate(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

} // namespace tvx::dao::internal
