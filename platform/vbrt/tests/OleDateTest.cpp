/*
 * Checks the day number arithmetic in both directions, above all where it is easy to get wrong:
 * before day 0, at midnight, at noon and at both ends of the year range. The last test covers the
 * texts GeneralDate keeps between calls.
 */
#include "platform/vbrt/OleDate.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

using namespace tvx::vbrt;

TEST(OleDate, DayNumbersFromDayZero) {
    EXPECT_EQ(OleDayNumber(QDate(1899, 12, 30)), 0);
    // 31 December 1899 is day 1, which makes New Year's Day 2.
    EXPECT_EQ(OleDayNumber(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(OleDayNumber(QDate(2000, 1, 1)), 36526);
    EXPECT_EQ(OleDayNumber(QDate(1899, 12, 29)), -1);
}

TEST(OleDate, TimeOfDayIsTheFraction) {
    EXPECT_DOUBLE_EQ(ToOleDate(QDateTime(QDate(2000, 1, 1), QTime(6, 0))), 36526.25);
    // Before day 0 the fraction runs forward while the day counts back.
    EXPECT_DOUBLE_EQ(ToOleDate(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    // Splitting rounds to whole milliseconds, an error of up to about 5.8e-9 days, so the way back
    // is compared within 1e-8. The last value is 23:59:59, close to the turn of the day.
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
    // One second past noon is about 0.0000116 above the half, enough to round up.
    EXPECT_EQ(RoundedOleDay(QDateTime(day, QTime(12, 0, 1))), 36527);
    QDate odd(2000, 1, 2); // day 36527
    // 36527.5 lies between 36527 and 36528, and the even number is now the later day.
    EXPECT_EQ(RoundedOleDay(QDateTime(odd, QTime(12, 0, 0))), 36528);
}

TEST(OleDate, SplitKeepsMillisecondsOrWholeSeconds) {
    struct Case {
        double ole;
        OleTimeRounding rounding;
        QDate date;
        QTime time;
    };
    // In whole seconds 86399.6 rounds to 86400, a full day, so the split carries it into the next
    // date; in milliseconds it stays 86399600.
    const double almostMidnight = 36526.0 + 86399.6 / 86400; // 2000-01-01 23:59:59.600
    const Case cases[] = {
        {almostMidnight, OleTimeRounding::Millisecond, QDate(2000, 1, 1), QTime(23, 59, 59, 600)},
        {almostMidnight, OleTimeRounding::Second, QDate(2000, 1, 2), QTime(0, 0)},
        {-1.25, OleTimeRounding::Second, QDate(1899, 12, 29), QTime(6, 0)},
        {-0.5, OleTimeRounding::Second, QDate(1899, 12, 30), QTime(12, 0)},
        // A time before day 0 that rounds up to midnight starts the next
        // calendar day, which is the next day number up.
        {-1.9999999999, OleTimeRounding::Millisecond, QDate(1899, 12, 30), QTime(0, 0)},
        {-2.9999999999, OleTimeRounding::Second, QDate(1899, 12, 29), QTime(0, 0)},
    };
    for (const Case& c : cases) {
        auto parts = SplitOleDate(c.ole, c.rounding);
        // Ends the test on an empty result before the lines below read through it.
        ASSERT_TRUE(parts) << c.ole;
        EXPECT_EQ(parts->date, c.date) << c.ole;
        EXPECT_EQ(parts->time, c.time) << c.ole;
    }
    // The fraction is subtracted before day 0: -1 - 0.25.
    EXPECT_DOUBLE_EQ(JoinOleDate(QDate(1899, 12, 29), QTime(6, 0)), -1.25);
}

TEST(OleDate, OnlyTheYears100To9999HaveDayNumbers) {
    const double first = OleDayNumber(QDate(100, 1, 1));
    const double last = OleDayNumber(QDate(9999, 12, 31));
    EXPECT_EQ(SplitOleDate(first)->date, QDate(100, 1, 1));
    // Cutting -657434.75 towards zero leaves day -657434, and 0.75 of a day is 18:00. Values down
    // to just above first - 1 therefore still belong to that day.
    EXPECT_EQ(SplitOleDate(first - 0.75)->time, QTime(18, 0)); // still 1 January 100
    EXPECT_EQ(SplitOleDate(last + 0.5)->date, QDate(9999, 12, 31));
    for (double outside :
         {first - 1, last + 1, last + 0.9999999999, 1e300, -1e300,
          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // This call rounds to seconds and FromOleDate to milliseconds, so both ways are tried.
        EXPECT_FALSE(SplitOleDate(outside, OleTimeRounding::Second)) << outside;
        EXPECT_FALSE(FromOleDate(outside).isValid()) << outside;
    }
}

// Days shown again come from the texts kept for them: each day keeps its
// own text, also days that share a place among the kept ones.
TEST(OleDate, GeneralDateShowsEachDayAsTheLocaleWritesIt) {
    const QLocale locale = QLocale::system();
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const QDate first(2001, 3, 5);
    // GeneralDate has 4096 places, chosen by the day modulo 4096, so the days 0, 4096 and 8192
    // apart overwrite each other. In the second round the first day finds another day's text in
    // its place and must write its own again, while those 1 and 512 apart can be reused.
    for (int round = 0; round < 2; ++round) {
        for (int apart : {0, 1, 4096, 8192, 512}) {
            const QDate day = first.addDays(apart);
            EXPECT_EQ(GeneralDate(day, QTime(0, 0)), locale.toString(day, format)) << apart;
        }
    }
    EXPECT_EQ(GeneralDate(first, QTime(6, 30, 15)),
              locale.toString(first, format) + u' ' +
                  locale.toString(QTime(6, 30, 15), QStringLiteral("HH:mm:ss")));
}
