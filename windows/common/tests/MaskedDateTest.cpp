// A date in the digit positions of a field's mask, in any locale.

#include "windows/common/MaskedDate.h"

#include <gtest/gtest.h>

namespace tvx::windows {
namespace {

TEST(MaskedDate, DayMonthAndYearTakeTheMasksDigitPositions) {
    const QDate d(2026, 3, 7);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    struct Case {
        QString mask;
        QLocale locale;
        QString expected;
    };
    const Case cases[] = {
        {"##.##.####", QLocale::c(), "07.03.2026"},
        {"##.##.####", german, "07.03.2026"},
        {"##.##.####", american, "07.03.2026"},
        {"##.##.##", american, "07.03.26"},
        {"Date ##.##.####", american, "Date 07.03.2026"},
        {"##/##/####", american, "03/07/2026"},
        {"##/##/##", german, "07/03/26"},
        {"####-##-##", american, "2026-03-07"},
        {"Date ##.##.####", german, "Date 07.03.2026"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dateForMask(d, c.mask, false, c.locale), c.expected)
            << c.mask.toStdString() << " " << c.locale.name().toStdString();
        // What is written reads back as the same date.
        EXPECT_EQ(dateFromMask(c.expected, c.mask, c.locale), d)
            << c.mask.toStdString() << " " << c.locale.name().toStdString();
    }
}

// A dotted date is day.month.year wherever the program runs: 20.01.2020 is
// the 20th of January under English (United States) too, and 01.20.2020
// names no date there either.
TEST(MaskedDate, ADottedDateReadsDayFirstInEveryLocale) {
    const QString mask = QStringLiteral("##.##.####");
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        EXPECT_EQ(dateFromMask(QStringLiteral("20.01.2020"), mask, locale), QDate(2020, 1, 20))
            << locale.name().toStdString();
        EXPECT_FALSE(dateFromMask(QStringLiteral("01.20.2020"), mask, locale))
            << locale.name().toStdString();
        EXPECT_FALSE(dateFromMask(QStringLiteral("  .  .    "), mask, locale));
    }
    // Slashes keep the locale's order.
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(dateFromMask(QStringLiteral("01/20/2020"), QStringLiteral("##/##/####"), american),
              QDate(2020, 1, 20));
}

TEST(MaskedDate, AFieldWithoutADigitMaskTakesTheLocalesFormButNeverMonthNames) {
    const QDate d(2026, 3, 7);
    EXPECT_EQ(dateForMask(d, QString(10, u'*'), false, QLocale::c()), "2026-03-07");
    EXPECT_EQ(dateForMask(d, QString(), false, QLocale(QLocale::German, QLocale::Germany)),
              "07.03.26");
}

} // namespace
} // namespace tvx::windows
