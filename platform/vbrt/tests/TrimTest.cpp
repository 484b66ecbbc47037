/*
 * Checks that blanks inside a tab or between letters survive, and that blank-only and null texts
 * compare equal to a null QString.
 */
#include "platform/vbrt/Trim.h"

#include <gtest/gtest.h>

using namespace tvx::vbrt;

TEST(Trim, OnlyBlanksGo) {
    const QString text = QStringLiteral("  \ta b\t  ");
    EXPECT_EQ(Trim(text), QStringLiteral("\ta b\t"));
    EXPECT_EQ(LTrim(text), QStringLiteral("\ta b\t  "));
    EXPECT_EQ(RTrim(text), QStringLiteral("  \ta b\t"));
    EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
    EXPECT_EQ(Trim(QString()), QString());
}
