#include "platform/vbrt/OleDate.h"

#include <gtest/gtest.h>

using namespace tvx::vbrt;

TEST(OleDate, DayNumbersFromDayZero) {
    EXPECT_EQ(OleDayNumber(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(OleDayNumber(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(OleDayNumber(QDate(2000, 1, 1)), 36526);
    EXPECT_EQ(OleDayNumber(QDate(1899, 12, 29)), -1);
}

TEST(OleDate, TimeOfDayIsTheFraction) {
    EXPECT_DOUBLE_EQ(ToOleDate(QDateTime(QDate(2000, 1, 1), QTime(6, 0))), 36526.25);
    // Before day 0 the fraction runs forward while the day counts back.
    EXPECT_DOUBLE_EQ(ToOleDate(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    for (double v : {36526.25, -1.25, 0.0, 45000.999988425923}) {
        QDateTime t = FromOleDate(v);
        ASSERT_TRUE(t.isValid()) << v;
        EXPECT_NEAR(ToOleDate(t), v, 1e-8) << v;
    }
    EXPECT_FALSE(FromOleDate(1e12).isValid());
}

TEST(OleDate, RoundedDayTurnsAtNoonAndAnExactHalfGoesToEven) {
    QDate day(2000, 1, 1); // day 36526, even
    EXPECT_EQ(RoundedOleDay(QDateTime(day, QTime(11, 59, 59))), 36526);
    EXPECT_EQ(RoundedOleDay(QDateTime(day, QTime(12, 0, 0))), 36526);
    EXPECT_EQ(RoundedOleDay(QDateTime(day, QTime(12, 0, 1))), 36527);
    QDate odd(2000, 1, 2); // day 36527
    EXPECT_EQ(RoundedOleDay(QDateTime(odd, QTime(12, 0, 0))), 36528);
}
