/*
 * Computes a check digit from the leading characters of an index value and compares it with the
 * last one. The four tests share no state and can be called in any order; they differ in weights,
 * modulus and treatment of letters. Digits go through charValue, and the alphanumeric test builds
 * on doubled and alphaSum to form its sum.
 */
#include "services/checks/CheckDigits.h"

#include "platform/codepage/QtCodePage.h"
#include "platform/vbrt/Conversion.h"

#include <string>

namespace tvx::services {
namespace {

int charValue(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9' ? c.unicode() - u'0' : 0;
}

// Only the ASCII digits pass. QChar::isDigit would also take digits of other scripts, which
// charValue counts as 0.
bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Twice a number given as text. Digits only are doubled exactly, however
// long; other numbers (a sign, a point, an exponent) as a double.
QString doubled(const QString& number) {
    bool digitsOnly = !number.isEmpty();
    for (QChar c : number) {
        digitsOnly = digitsOnly && isDigit(c);
    }
    if (!digitsOnly) {
        return QString::number(2 * vbrt::Val(number), 'g', 15);
    }
    // Doubles by hand from the right, so length cannot overflow: "75" gives 10 (write 0, carry 1),
    // then 15 (write 5, carry 1), so "150". The carry is at most 1, since 9 * 2 + 1 = 19.
    std::string out;
    int carry = 0;
    for (qsizetype i = number.size() - 1; i >= 0; --i) {
        int d = charValue(number[i]) * 2 + carry;
        out.insert(out.begin(), static_cast<char>('0' + d % 10));
        carry = d / 10;
    }
    if (carry > 0) {
        out.insert(out.begin(), static_cast<char>('0' + carry));
    }
    // Leading zeros go, as in a number: "007" becomes "14", and all zeros leave one "0".
    size_t nonZero = out.find_first_not_of('0');
    return QString::fromStdString(nonZero == std::string::npos ? std::string("0")
                                                               : out.substr(nonZero));
}

// A letter counts with its character code in the archive's code page 1252,
// the code the check digit was computed over where the value was captured:
// the euro sign is 128, not its Unicode code point 8364.
int alphaSum(const QString& text) {
    int sum = 0;
    for (QChar c : text) {
        if (isDigit(c)) {
            sum += charValue(c);
            continue;
        }
        const std::string code = codepage::fromQString(QString(c), 1252);
        // Without the unsigned cast, codes above 127 could be added as negative numbers.
        sum += code.empty() ? 0 : static_cast<unsigned char>(code[0]);
    }
    return sum;
}

} // namespace

bool Test_CheckDigit10(const QString& Value) {
    if (Value.isEmpty()) {
        return false;
    }
    const qsizetype n = Value.size() - 1;
    int sum = 0;
    for (qsizetype i = 1; i <= n; ++i) {
        sum += charValue(Value[i - 1]) * (i % 2 == 1 ? 2 : 1);
    }
    // "123456" has the sum 2 + 2 + 6 + 4 + 10 = 24, so the check digit is 6 and the value passes.
    int c = sum % 10;
    int check = c == 0 ? 0 : 10 - c;
    return Value.back() == QChar(u'0' + check);
}

std::int16_t Test_CheckDigitAlpha(const QString& Value, bool ComputeOnly) {
    const qsizetype n = ComputeOnly ? Value.size() : Value.size() - 1;
    QString odd;
    QString even;
    for (qsizetype i = 1; i <= n; ++i) {
        (i % 2 == 1 ? odd : even) += Value[i - 1];
    }
    if (vbrt::IsNumeric(odd)) {
        odd = doubled(odd);
    }
    // For "12345" with ComputeOnly, odd "135" doubles to "270" (sum 9) and even "24" gives 6; 15
    // leaves c = 5 and the check digit 6. c = 1 gives 0, and c = 0 gives 1.
    int c = (alphaSum(odd) + alphaSum(even)) % 10;
    int check = (11 - c) % 10;
    if (ComputeOnly) {
        return static_cast<std::int16_t>(check);
    }
    if (Value.isEmpty()) {
        return 0;
    }
    return charValue(Value.back()) == check ? -1 : 0;
}

bool Test_CheckDigit11(const QString& Value) {
    if (Value.size() < 2) {
        return false;
    }
    int sum = 0;
    int weight = 2;
    for (qsizetype i = Value.size() - 1; i >= 1; --i) {
        sum += weight * charValue(Value[i - 1]);
        weight = weight == 7 ? 2 : weight + 1;
    }
    // The result lies between 1 and 11, so the two-digit cases need a digit of their own. "1236"
    // sums 3*2 + 2*3 + 1*4 = 16, remainder 5, check digit 6.
    int check = 11 - sum % 11;
    if (check == 10) {
        check = 0;
    } else if (check == 11) {
        check = 1;
    }
    return charValue(Value.back()) == check;
}

bool Test_CheckDigit10Digits(QString& Value) {
    qsizetype b = 0;
    qsizetype e = Value.size();
    while (b < e && Value[b] == u' ') {
        ++b;
    }
    while (e > b && Value[e - 1] == u' ') {
        --e;
    }
    // The caller's text is trimmed even when the test then fails.
    Value = Value.mid(b, e - b);
    if (Value.size() != 10 || Value[0] == u'0') {
        return false;
    }
    for (QChar c : Value) {
        if (!isDigit(c)) {
            return false;
        }
    }
    std::int64_t s1 = charValue(Value[0]);
    std::int64_t s2 = s1;
    int previous = charValue(Value[0]);
    for (int i = 2; i <= 10; ++i) {
        int d = charValue(Value[i - 1]);
        if (d == previous) {
            return false;
        }
        s1 += d;
        // The weights run from 1 for the first digit to 512 for the tenth. "1212121246" passes
        // with the sums 22 and 4521, which is 11 * 411.
        s2 += static_cast<std::int64_t>(d) << (i - 1);
        previous = d;
    }
    return s1 % 11 == 0 && s2 % 11 == 0;
}

} // namespace tvx::services
