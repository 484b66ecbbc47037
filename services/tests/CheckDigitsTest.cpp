#include "services/checks/CheckDigits.h"

#include <gtest/gtest.h>

using namespace tvx;

TEST(CheckDigits, Modulus10) {
    struct Case {
        const char* value;
        bool ok;
    } cases[] = {{"", false},   {"0", true},     {"123", false},
                 {"126", true}, {"0126", false}, {"0125", true},
                 {"A0", true},  {"A5", false},   {"79927398713", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(services::Test_CheckDigit10(c.value), c.ok) << c.value;
    }
}

TEST(CheckDigits, Alphanumeric) {
    EXPECT_EQ(services::Test_CheckDigitAlpha("AB", true), 0); // 65 + 66 = 131, c = 1, check 0
    EXPECT_EQ(services::Test_CheckDigitAlpha("AB0", false), -1);
    EXPECT_EQ(services::Test_CheckDigitAlpha("AB1", false), 0);
    // Odd places 1, 3, 5 form 135, doubled to 270: 2 + 7 + 0 + (2 + 4) = 15, c = 5, check 6.
    EXPECT_EQ(services::Test_CheckDigitAlpha("12345", true), 6);
    EXPECT_EQ(services::Test_CheckDigitAlpha("123456", false), -1);
    // Many odd digits are doubled exactly: 9999999999 * 2 = 19999999998.
    EXPECT_EQ(services::Test_CheckDigitAlpha("90909090909090909090", true),
              (11 - (1 + 9 * 9 + 8) % 10) % 10);
    EXPECT_EQ(services::Test_CheckDigitAlpha("", false), 0);
}

TEST(CheckDigits, AlphanumericLettersCountWithTheirArchiveCode) {
    // The euro sign is 128 and S with caron 138 in the archive's code page;
    // their Unicode code points (8364, 352) would give other check digits.
    EXPECT_EQ(services::Test_CheckDigitAlpha(QString::fromUtf8("\u20acB"), true), 7); // 194
    EXPECT_EQ(services::Test_CheckDigitAlpha(QString::fromUtf8("\u0160A"), true), 8); // 203
    EXPECT_EQ(services::Test_CheckDigitAlpha(QString::fromUtf8("\u20acB7"), false), -1);
}

TEST(CheckDigits, Modulus11) {
    struct Case {
        const char* value;
        bool ok;
    } cases[] = {
        {"1", false},
        {"12", false},
        {"19", true},
        {"0", false},
        // 3*7+... : 123456 weights 2..6 from the right over 12345 -> 5*2+4*3+3*4+2*5+1*6 = 50,
        // 11-6=5
        {"123455", true},
        {"123456", false},
        // a sum that leaves 0 gives check 11, stored as 1; one that leaves 1 gives 10, stored as 0
        {"00", false},
        {"01", true},
        {"60", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(services::Test_CheckDigit11(c.value), c.ok) << c.value;
    }
}

TEST(CheckDigits, TenDigits) {
    QString padded = " 1234567890 ";
    services::Test_CheckDigit10Digits(padded);
    EXPECT_EQ(padded, "1234567890"); // the caller's text loses its blanks
    struct Case {
        const char* value;
        bool ok;
    } cases[] = {{"1123456789", false},  {"0123456789", false}, {"123456789", false},
                 {"12345678901", false}, {"12345A7890", false}, {"1000000000", false}};
    for (const auto& c : cases) {
        QString v = c.value;
        EXPECT_EQ(services::Test_CheckDigit10Digits(v), c.ok) << c.value;
    }
    // S1 = 1+2+3+4+5+0+1+2+0+4 = 22 and S2 = 2596, both multiples of 11.
    for (const char* value : {"1234501204", " 1234501485", "1234501510 "}) {
        QString v = value;
        EXPECT_TRUE(services::Test_CheckDigit10Digits(v)) << value;
    }
    QString off = "1234501205";
    EXPECT_FALSE(services::Test_CheckDigit10Digits(off));
}
