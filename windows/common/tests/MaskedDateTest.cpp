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
        {"##.##.####", QLocale::c(), "07.03.2026"}, {"##.##.####", german, "07.03.2026"},
        {"##/##/####", american, "03/07/2026"},     {"##/##/##", german, "07/03/26"},
        {"####-##-##", american, "2026-03-07"},     {"Date ##.##.####", german, "Date 07.03.2026"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dateForMask(d, c.mask, false, c.locale), c.expected) << c.mask.toStdString();
    }
}

TEST(MaskedDate, AFieldWithoutADigitMaskTakesTheLocalesFormButNeverMonthNames) {
    const QDate d(2026, 3, 7);
    EXPECT_EQ(dateForMask(d, QString(10, u'*'), false, QLocale::c()), "2026-03-07");
    EXPECT_EQ(dateForMask(d, QString(), false, QLocale(QLocale::German, QLocale::Germany)),
              "07.03.26");
}

} // namespace
} // namespace tvx::windows
