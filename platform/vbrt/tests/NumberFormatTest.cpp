/*
 * Runs FormatNumber over pairs of value and pattern, then repeats one pattern with other signs.
 * Each call names its locale, so the results do not depend on the system's settings.
 */
#include "platform/vbrt/NumberFormat.h"

#include <gtest/gtest.h>

using namespace tvx::vbrt;

TEST(FormatNumber, PicturePatterns) {
    QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {42, "00000", "00042"},
        {123456, "00000", "123456"},
        {0, "00000", "00000"},
        {1234.5, "###,##0.00", "1,234.50"},
        {0.5, "###,##0.00", "0.50"},
        {0, "###,###", ""},
        {1, "###,###", "1"},
        {1024, "###,###", "1,024"},
        {1234567, "###,###", "1,234,567"},
        {1.5, "###,###.00", "1.50"},
        {2.5, "0", "3"}, // half away from zero
        {-2.5, "0", "-3"},
        {1.005, "0.00", "1.01"},
        {-1234.567, "#,##0.0", "-1,234.6"},
        {-0.001, "0.00", "0.00"}, // no minus sign on a zero result
        {12.3, "0.0#", "12.3"},
        {7, "0 KB", "7 KB"},
    };
    // The row for -1234.567 shows the order of steps: one fraction place scales it to 12345.67,
    // rounding gives 12346, and the cut and the grouping make "-1,234.6".
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumber(c.value, c.pattern, english).toStdString(), c.expected)
            << c.value << " " << c.pattern;
    }
}

// The pattern's ',' and '.' only mark positions; German writes '.' for grouping and ',' for the
// decimal sign.
TEST(FormatNumber, TakesSignsFromTheLocale) {
    QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(FormatNumber(1234.5, "###,##0.00", german).toStdString(), "1.234,50");
}
