/*
 * Checks the number conversions with tables of inputs and expected results: what Val reads from
 * the start of a text, what IsNumeric accepts as a whole, and how CInt and CLng round and
 * overflow. One test changes the locale of the whole process and must put it back for the tests
 * that follow.
 */
#include "platform/vbrt/Conversion.h"
#include "platform/vbrt/RuntimeError.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace tvx::vbrt;

TEST(Val, ReadsTheNumberATextStartsWith) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"42", 42},
        {"2       ", 2},                  // a counter file's blank padding
        {"  1615 198th Street", 1615198}, // blanks inside the number are skipped
        {"-3.5e2x", -350},
        {"1D3", 1000},
        {"+7", 7},
        {".5", 0.5},
        {"12ab", 12},
        {"1.2.3", 1.2},
        {"5E", 5}, // an exponent without digits is not part of it
        {"&H1F", 31},
        {"&HFFFF", -1}, // a 16-bit hexadecimal constant
        {"&H10000", 65536},
        {"&O17", 15},
        {"&X1", 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Val(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(Val, IgnoresTheProcessLocale) {
    // A desktop program runs in the user's locale; "1.5" must still read 1.5.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the text the pointer leads to.
    std::string saved = previous != nullptr ? previous : "C";
    // A failed setlocale changes nothing, so leaving the test here needs no restoring.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
        << "no German locale: scripts/install-deps generates de_DE.UTF-8";
    // EXPECT rather than ASSERT, so that a failure still reaches the line that restores the
    // locale.
    EXPECT_DOUBLE_EQ(Val("1.5"), 1.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(IsNumeric, WholeTextMustBeOneNumber) {
    EXPECT_TRUE(IsNumeric("135"));
    EXPECT_TRUE(IsNumeric(" -1.5 "));
    EXPECT_TRUE(IsNumeric("1E5"));
    EXPECT_TRUE(IsNumeric("&H1f"));
    EXPECT_FALSE(IsNumeric(""));
    EXPECT_FALSE(IsNumeric("1A"));
    EXPECT_FALSE(IsNumeric("."));
    // Stricter than Val, which skips the inner blank and reads 12.
    EXPECT_FALSE(IsNumeric("1 2"));
    EXPECT_FALSE(IsNumeric("&H"));
}

TEST(CIntCLng, RoundHalfToEvenAndRaiseOverflow) {
    struct Case {
        double value;
        int expected;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {3.5, 4},         {-2.5, -2},
                 {-3.5, -4}, {2.4999, 2}, {2.5001, 3}, {32767.4, 32767}, {-32768, -32768}};
    for (const auto& c : cases) {
        EXPECT_EQ(CInt(c.value), c.expected) << c.value;
        EXPECT_EQ(CLng(c.value), c.expected) << c.value;
    }
    EXPECT_THROW(CInt(32767.5), RuntimeError); // rounds to 32768
    EXPECT_THROW(CInt(-32768.6), RuntimeError);
    EXPECT_EQ(CLng(2147483647.0), 2147483647);
    // The half lies between 2147483647 and 2147483648; the even one is just past the 32-bit range.
    EXPECT_THROW(CLng(2147483647.5), RuntimeError);
    // EXPECT_THROW checks only the type, so the error number is read from a caught exception.
    try {
        CInt(1e9);
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), Overflow);
    }
}
